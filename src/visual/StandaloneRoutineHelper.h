#pragma once
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace KivUtils::Visual {

// Hosts one routine for code that has no component of its own. The routine is stepped once per
// frame whatever it waits for (so it polls its conditions); when it ends, or fails, the host is
// destroyed as its mode says.
class StandaloneRoutineHelper : public Engine::Component {
 public:
  enum class DestroyMode { NONE = 0, DELAYED = 1, IMMIDIATE = 2 };

  static Engine::RoutineHandle StartRoutine(Engine::Routine routine, const std::string& name, DestroyMode destroyMode,
                                            bool persistTroughSceneLoad);
  static Engine::RoutineHandle StartRoutine(Engine::Routine routine, Engine::SceneObject* target, DestroyMode destroyMode,
                                            bool persistTroughSceneLoad);

 private:
  Engine::Routine watch(Engine::RoutineHandle wrapped, DestroyMode mode);
};

inline constexpr auto EnumEntries(StandaloneRoutineHelper::DestroyMode*) {
  using M = StandaloneRoutineHelper::DestroyMode;
  return std::array{std::pair{"NONE", M::NONE}, std::pair{"DELAYED", M::DELAYED}, std::pair{"IMMIDIATE", M::IMMIDIATE}};
}

}  // namespace KivUtils::Visual
