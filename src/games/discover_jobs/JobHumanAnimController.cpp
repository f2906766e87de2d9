/*
 * Runs an endless loop that waits a random time and plays animName only while the animator rests
 * in its default state.
 */
#include "games/discover_jobs/JobHumanAnimController.h"

#include "engine/random/Random.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(JobHumanAnimController);

void JobHumanAnimController::OnCreate() { animator = Engine::Handle<Engine::AnimationController>(Get<Engine::AnimationController>()); }

void JobHumanAnimController::OnEnabled() {
  // Without this stop, enabling twice could leave two loops running side by side.
  if (idleRoutine) StopRoutine(idleRoutine);
  idleRoutine = StartRoutine(PlayIdle());
}

Engine::Routine JobHumanAnimController::PlayIdle() {
  for (;;) {
    co_await Engine::GameSeconds{Engine::Random::Range(animPlayTimeMin, animPlayTimeMax)};
    // Looks again when the handle is empty, for instance if OnCreate found no animator.
    if (!animator) animator = Engine::Handle<Engine::AnimationController>(Get<Engine::AnimationController>());
    Engine::AnimationController* a = animator.Get();
    // A cheer or a cross look plays out before the person fidgets again.
    if (a && a->controller && a->CurrentStateName() == a->controller->defaultState) a->Play(animName);
  }
}
