#pragma once
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"

namespace KivUtils::Events {

// Announces, when told to, that something about its object is done. Content binds the end of a
// tween or an animation to the message "dispatchEvent".
class ArbitraryEvent : public Engine::Component {
 public:
  Engine::Event<Engine::SceneObject*> Done;
  void dispatchEvent() { Done.Raise(&Object()); }
};

}  // namespace KivUtils::Events
