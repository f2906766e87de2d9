#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/routine/Routine.h"

namespace KivUtils::Data {

// Runs one routine on a scene object of its own that survives scene changes and is destroyed
// when the routine ends (network monitors and requests that must not die with a scene).
class RoutineHost : public Engine::Component {
 public:
  static Engine::Handle<RoutineHost> Start(std::string objectName, Engine::Routine routine);
  // Stops the routine at once and destroys the object.
  void Abort();

 private:
  Engine::Routine run(Engine::Routine routine);
};

}  // namespace KivUtils::Data
