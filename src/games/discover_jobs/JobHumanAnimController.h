#pragma once
#include <string>

#include "engine/anim/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"

// Keeps one person of the jobs game alive: now and then, after a random pause, it plays the
// person's idle animation.
class JobHumanAnimController : public Engine::Component {
 public:
  float animPlayTimeMin = 1;
  float animPlayTimeMax = 5;
  std::string animName = "idle";

  static void Describe(Engine::Fields<JobHumanAnimController>& f) {
    f("animPlayTimeMin", &JobHumanAnimController::animPlayTimeMin)(
        "animPlayTimeMax", &JobHumanAnimController::animPlayTimeMax)("animName", &JobHumanAnimController::animName);
  }

  Engine::AnimationController* Animator() const { return animator.Get(); }

 protected:
  void OnCreate() override;
  // Routines stop with their object, so every person that comes back on screen starts anew.
  void OnEnabled() override;

 private:
  Engine::Routine PlayIdle();
  Engine::Handle<Engine::AnimationController> animator;
  Engine::RoutineHandle idleRoutine;
};
