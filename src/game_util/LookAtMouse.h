#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"

namespace KivUtils::GameUtil {

// Turns its object so that its up side points at the touch (or at a point or object it is told),
// within minAngle … maxAngle when clamped. A sleeping LookAtMouse does not turn.
class LookAtMouse : public Engine::Component {
 public:
  bool AutoLook = true;
  bool clamp = false;
  float minAngle = 0, maxAngle = 0;  // degrees

  static void Describe(Engine::Fields<LookAtMouse>& f) {
    f("AutoLook", &LookAtMouse::AutoLook)("clamp", &LookAtMouse::clamp)("minAngle", &LookAtMouse::minAngle)(
        "maxAngle", &LookAtMouse::maxAngle);
  }

  bool IsSleeping() const { return _isSleeping; }
  void LookAtObject(const Engine::SceneObject* obj);
  void LookAtCoord(Engine::Vec3 point);
  // From the end of this frame, no turning for the given seconds.
  void Sleep(float seconds);
  void WakeUp();

  // The turn (about z, degrees) that points the up side from `from` at `to`: atan2 of the direction
  // less 90; a direction shorter than 0.00001 counts as zero.
  static float AngleTowards(Engine::Vec3 from, Engine::Vec3 to, bool clamp, float minAngle, float maxAngle);

 protected:
  void OnFrame() override;

 private:
  Engine::Routine sleepRoutine(float seconds);
  bool _isSleeping = false;
  Engine::RoutineHandle sleeping;
};

}  // namespace KivUtils::GameUtil
