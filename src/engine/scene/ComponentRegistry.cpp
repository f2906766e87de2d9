/*
 * Keeps registered component types so that they can be found by name or by C++ type. The name map
 * owns the records and the type map points into them, which works because std::map entries keep
 * their address as others are added.
 */
#include "engine/scene/ComponentRegistry.h"

#include <map>

namespace Engine {
namespace {
struct Registry {
  std::map<std::string, ComponentType, std::less<>> byName;
  std::map<std::type_index, const ComponentType*> byType;
};
Registry& reg() {
  // Created on first use, since registrars are static objects in other .cpp files and their
  // start-up order is not fixed.
  static Registry r;
  return r;
}
}  // namespace

void ComponentRegistry::Register(ComponentType type) {
  Registry& r = reg();
  std::string name = type.name;
  auto [it, inserted] = r.byName.insert_or_assign(name, std::move(type));
  r.byType[it->second.type] = &it->second;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  auto& m = reg().byName;
  auto it = m.find(name);
  return it == m.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::FindFor(const Component& component) {
  auto& m = reg().byType;
  auto it = m.find(std::type_index(typeid(component)));
  return it == m.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [name, t] : reg().byName) out.push_back(name);
  return out;
}

// The callback gets the live string and can edit it in place. Strings inside lists or records are
// not visited.
void ForEachTextField(Component& component, const std::function<void(const std::string&, std::string&)>& fn) {
  const ComponentType* t = ComponentRegistry::FindFor(component);
  if (!t || !t->fields) return;
  for (const auto& f : *t->fields)
    if (f.text) fn(f.name, *f.text(&component));
}

}  // namespace Engine
