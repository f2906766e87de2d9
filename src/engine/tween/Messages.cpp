/*
 * Keeps one table from message name to the component types that take it, each with a type test and
 * a function. Registration fills the table, and sending looks a component up in it by name and
 * then by type. A send first collects the matching components and then calls them, since a call
 * may change the object or the table.
 */
#include "engine/tween/Messages.h"

#include <map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/log/Log.h"

namespace Engine {
namespace {

struct Entry {
  Messages::Match isType;
  Messages::Fn fn;
};

std::map<std::string, std::vector<Entry>, std::less<>>& table() {
  static std::map<std::string, std::vector<Entry>, std::less<>> t;
  return t;
}

const Messages::Fn* find(const Component& c, std::string_view name) {
  auto& t = table();
  auto it = t.find(name);
  if (it == t.end()) return nullptr;
  // The latest registration that fits wins.
  for (auto e = it->second.rbegin(); e != it->second.rend(); ++e)
    if (e->isType(c)) return &e->fn;
  return nullptr;
}

}  // namespace

void Messages::Register(Match isType, std::string name, Fn fn) {
  // Match pointers identify the type: registering the same type and name again replaces the
  // function in place instead of adding an entry.
  auto& list = table()[std::move(name)];
  for (auto& e : list) {
    if (e.isType == isType) {
      e.fn = std::move(fn);
      return;
    }
  }
  list.push_back({isType, std::move(fn)});
}

void MessageCall::Send(SceneObject& sender) const {
  if (message.empty()) return;
  SceneObject* to = target ? target.Get() : &sender;
  // A stale target drops the message rather than falling back to the sender.
  if (target.IsStale()) return;  // its object is gone
  Messages::Send(*to, message, argument);
}

bool Messages::Offers(const Component& component, std::string_view name) { return find(component, name) != nullptr; }

bool Messages::Send(SceneObject& object, std::string_view name, const std::string& argument) {
  std::vector<Handle<Component>> targets;
  for (const auto& c : object.Components())
    if (find(*c, name)) targets.emplace_back(c.get());
  bool any = false;
  for (auto& h : targets) {
    Component* c = h.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    // Looked up again because an earlier call may have registered messages and moved the entries.
    if (const Fn* fn = find(*c, name)) {
      // The copy keeps the running function alive if its own call replaces the registration.
      Fn copy = *fn;
      copy(*c, argument);
      any = true;
    }
  }
  if (!any) Log::Warning("TWEEN: no component of \"" + object.Name() + "\" takes the message \"" + std::string(name) + "\"");
  return any;
}

}  // namespace Engine
