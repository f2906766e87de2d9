/*
 * Start wraps the given routine in run, which awaits it and then destroys the scene object made
 * for it; Abort ends both early.
 */
#include "data/RoutineHost.h"

#include "engine/core/World.h"

namespace KivUtils::Data {

Engine::Handle<RoutineHost> RoutineHost::Start(std::string objectName, Engine::Routine routine) {
  Engine::SceneObject* obj = Engine::World::Create(std::move(objectName));
  Engine::World::KeepAcrossScenes(obj);
  auto* host = obj->Add<RoutineHost>();
  // Taken before the routine starts, because run destroys the host when it finishes.
  Engine::Handle<RoutineHost> handle(host);
  host->StartRoutine(host->run(std::move(routine)));
  return handle;
}

Engine::Routine RoutineHost::run(Engine::Routine routine) {
  co_await std::move(routine);
  Engine::Destroy(&Object());
}

void RoutineHost::Abort() {
  StopAllRoutines();
  Engine::Destroy(&Object());
}

}  // namespace KivUtils::Data
