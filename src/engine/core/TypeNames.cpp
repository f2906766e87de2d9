/*
 * Gives a readable name for a type: the one recorded through Set, else the demangled C++ name,
 * else the raw one.
 */
#include "engine/core/TypeNames.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "engine/core/Component.h"

namespace Engine {
namespace {
// Built on first use, so Set also works during static initialisation.
std::unordered_map<std::type_index, std::string>& names() {
  static std::unordered_map<std::type_index, std::string> m;
  return m;
}
}  // namespace

void TypeNames::Set(std::type_index type, std::string name) { names()[type] = std::move(name); }

std::string TypeNames::Of(std::type_index type) {
  auto it = names().find(type);
  if (it != names().end()) return it->second;
  int status = 0;
  // __cxa_demangle returns a malloc buffer, hence std::free as deleter.
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && d ? std::string(d.get()) : std::string(type.name());
}

// typeid on *this gives the derived component's type.
std::string Component::TypeName() const { return TypeNames::Of(typeid(*this)); }

}  // namespace Engine
