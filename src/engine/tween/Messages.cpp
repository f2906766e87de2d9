#include "engine/tween/Messages.h"

#include <map>
#include <unordered_map>

#include "engine/core/Handle.h"
#include "engine/log/Log.h"

namespace Engine {
namespace {

std::unordered_map<std::type_index, std::map<std::string, Messages::Fn, std::less<>>>& table() {
  static std::unordered_map<std::type_index, std::map<std::string, Messages::Fn, std::less<>>> t;
  return t;
}

const Messages::Fn* find(const Component& c, std::string_view name) {
  auto& t = table();
  auto it = t.find(std::type_index(typeid(c)));
  if (it == t.end()) return nullptr;
  auto f = it->second.find(name);
  return f == it->second.end() ? nullptr : &f->second;
}

}  // namespace

void Messages::Register(std::type_index type, std::string name, Fn fn) { table()[type][std::move(name)] = std::move(fn); }

bool Messages::Offers(const Component& component, std::string_view name) { return find(component, name) != nullptr; }

bool Messages::Send(SceneObject& object, std::string_view name, const std::string& argument) {
  std::vector<Handle<Component>> targets;
  for (const auto& c : object.Components())
    if (find(*c, name)) targets.emplace_back(c.get());
  bool any = false;
  for (auto& h : targets) {
    Component* c = h.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    if (const Fn* fn = find(*c, name)) {
      Fn copy = *fn;
      copy(*c, argument);
      any = true;
    }
  }
  if (!any) Log::Warning("No component of \"" + object.Name() + "\" takes the message \"" + std::string(name) + "\"");
  return any;
}

}  // namespace Engine
