#pragma once
#include <string>
#include <typeindex>

namespace Engine {

// Readable names of component types, for log lines. The scene registry records the names it
// registers; anything else falls back to the demangled C++ name.
class TypeNames {
 public:
  static void Set(std::type_index type, std::string name);
  static std::string Of(std::type_index type);
};

}  // namespace Engine
