#include "visual/StandaloneRoutineHelper.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace KivUtils::Visual {

Engine::RoutineHandle StandaloneRoutineHelper::StartRoutine(Engine::Routine routine, const std::string& name,
                                                            DestroyMode destroyMode, bool persist) {
  return StartRoutine(std::move(routine), Engine::World::Create(name), destroyMode, persist);
}

Engine::RoutineHandle StandaloneRoutineHelper::StartRoutine(Engine::Routine routine, Engine::SceneObject* target,
                                                            DestroyMode destroyMode, bool persist) {
  if (!target) return {};
  if (persist) Engine::KeepAcrossScenes(target);
  auto* host = target->Add<StandaloneRoutineHelper>();
  // The wrapped routine belongs to the host: it stops if the host goes first.
  Engine::RoutineHandle wrapped = Engine::Routines::StartPolled(std::move(routine), host->Key(), target->Name());
  host->Component::StartRoutine(host->watch(wrapped, destroyMode));
  return wrapped;
}

Engine::Routine StandaloneRoutineHelper::watch(Engine::RoutineHandle wrapped, DestroyMode mode) {
  co_await wrapped;  // ended, failed (the scheduler has logged the error) or stopped
  switch (mode) {
    case DestroyMode::NONE: break;
    case DestroyMode::DELAYED:
    case DestroyMode::IMMIDIATE:
      // Objects go at the end of the frame; the host does nothing more either way.
      Engine::Destroy(&Object());
      break;
  }
}

}  // namespace KivUtils::Visual
