#pragma once
#include <vector>

#include "engine/anim/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"

// The motion demo scene's script: every child of `tappables` reacts to a tap with a tween, and
// the confetti bursts where it was tapped; a tapped animated sprite plays its "happy" state.
class MotionDemo : public Engine::Component {
 public:
  Engine::Handle<Engine::SceneObject> tappables;
  Engine::Handle<Engine::ParticleSystem> confetti;
  int taps = 0;

  static void Describe(Engine::Fields<MotionDemo>& f) {
    f("tappables", &MotionDemo::tappables)("confetti", &MotionDemo::confetti);
  }

 protected:
  void OnStart() override;

 private:
  void Tapped(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
};
