#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "events/ArbitraryEvent.h"
#include "events/ParticleSystemEvent.h"

namespace KivUtils::Visual {

// Relays for tween and animation callbacks set up in content (through the messages
// "dispatchWithSceneObject" with an optional object path, "dispatchWithString" and
// "dispatchWithCurrent").
class TweenCallbackHelper : public Engine::Component {
 public:
  template <typename T>
  using TweenCallbackDelegate = void(T);
  Engine::Event<Engine::SceneObject*> TweenEventSceneObject;
  Engine::Event<std::string> TweenEventString;
  Engine::Event<TweenCallbackHelper*> TweenEventTarget;

  // The target, or this component's own object when there is none.
  void dispatchWithSceneObject(Engine::SceneObject* target);
  void dispatchWithString(const std::string& text) { TweenEventString.Raise(text); }
  void dispatchWithCurrent() { TweenEventTarget.Raise(this); }
};

// Removes its object at the end of the frame in which its Done event is raised (one-shot effects
// whose tween or animation ends with "dispatchEvent").
class TweenCleaner : public Events::ArbitraryEvent {
 protected:
  void OnCreate() override;
};

// Removes its object at the end of the frame in which its particle system is done.
class ParticleSystemCleaner : public Events::ParticleSystemEvent {
 public:
  void ResetEvent() override;

 protected:
  void OnCreate() override;

 private:
  void subscribeSelf();
};

}  // namespace KivUtils::Visual
