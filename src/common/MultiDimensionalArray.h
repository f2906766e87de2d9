#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/Fields.h"

namespace KivUtils::Common {

// One row of elements, so that rows can be set up as arrays of arrays in scene files.
template <typename T>
class MultiDimensionalArray {
 public:
  std::vector<T> elements;

  MultiDimensionalArray() = default;
  explicit MultiDimensionalArray(int size) : elements(static_cast<std::size_t>(size < 0 ? 0 : size)) {}

  int Length() const { return static_cast<int>(elements.size()); }
  auto begin() { return elements.begin(); }
  auto end() { return elements.end(); }
  auto begin() const { return elements.begin(); }
  auto end() const { return elements.end(); }
  std::size_t size() const { return elements.size(); }
  // An index outside the row throws std::out_of_range naming the index.
  T& operator[](std::size_t i) { return at(static_cast<long long>(i)); }
  const T& operator[](std::size_t i) const { return at(static_cast<long long>(i)); }
  T& operator[](int i) { return at(i); }
  const T& operator[](int i) const { return at(i); }

  static void Describe(Engine::Fields<MultiDimensionalArray>& f) { f("elements", &MultiDimensionalArray::elements); }

 private:
  T& at(long long i) { return elements[check(i)]; }
  const T& at(long long i) const { return elements[check(i)]; }
  std::size_t check(long long i) const {
    if (i < 0 || i >= static_cast<long long>(elements.size()))
      throw std::out_of_range("Index was outside the bounds of the array.(" + std::to_string(i) + ")");
    return static_cast<std::size_t>(i);
  }
};

}  // namespace KivUtils::Common
