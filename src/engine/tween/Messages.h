#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/scene/Fields.h"

namespace Engine {

// A message to send, as content writes it: {"target": "Path/To/Object", "message": "dispatchEvent",
// "argument": ""}; no target means the object that sends it.
struct MessageCall {
  Handle<SceneObject> target;
  std::string message;
  std::string argument;
  static void Describe(Fields<MessageCall>& f) {
    f("target", &MessageCall::target)("message", &MessageCall::message)("argument", &MessageCall::argument);
  }
  void Send(SceneObject& sender) const;
};

// Named calls that content can bind to a component by text (an animation event, the end of a
// tween set up in a scene file): a component type registers the operations it offers, and
// Send calls the one of that name on every component of an object that has it.
class Messages {
 public:
  using Fn = std::function<void(Component&, const std::string& argument)>;
  using Match = bool (*)(const Component&);

  // Types derived from T offer T's messages too.
  static void Register(Match isType, std::string name, Fn fn);
  template <typename T>
  static void Register(std::string name, void (T::*member)()) {
    Register(&isA<T>, std::move(name), [member](Component& c, const std::string&) { (dynamic_cast<T&>(c).*member)(); });
  }
  template <typename T>
  static void Register(std::string name, void (T::*member)(const std::string&)) {
    Register(&isA<T>, std::move(name),
             [member](Component& c, const std::string& arg) { (dynamic_cast<T&>(c).*member)(arg); });
  }

  // Calls `name` on every active and enabled component of the object that offers it; false (and
  // a warning) when none does.
  static bool Send(SceneObject& object, std::string_view name, const std::string& argument = {});
  static bool Offers(const Component& component, std::string_view name);

 private:
  template <typename T>
  static bool isA(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
  }
};

}  // namespace Engine
