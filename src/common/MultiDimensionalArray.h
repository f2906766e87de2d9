#pragma once
#include <cstddef>
#include <vector>

#include "engine/scene/Fields.h"

namespace KivUtils::Common {

// One row of elements, so that rows can be set up as arrays of arrays in scene files.
template <typename T>
class MultiDimensionalArray {
 public:
  std::vector<T> elements;

  auto begin() { return elements.begin(); }
  auto end() { return elements.end(); }
  auto begin() const { return elements.begin(); }
  auto end() const { return elements.end(); }
  std::size_t size() const { return elements.size(); }
  T& operator[](std::size_t i) { return elements[i]; }
  const T& operator[](std::size_t i) const { return elements[i]; }

  static void Describe(Engine::Fields<MultiDimensionalArray>& f) { f("elements", &MultiDimensionalArray::elements); }
};

}  // namespace KivUtils::Common
