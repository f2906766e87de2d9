/*
 * Turns an object about z towards a point that comes from a touch each frame or from a caller.
 * Both routes end in the same method, which does nothing while the sleep flag is set. A routine
 * sets that flag at the end of a frame and clears it after a delay; waking stops the routine and
 * clears the flag at once.
 */
#include "game_util/LookAtMouse.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::GameUtil::LookAtMouse);

namespace KivUtils::GameUtil {

float LookAtMouse::AngleTowards(Engine::Vec3 from, Engine::Vec3 to, bool clamp, float minAngle, float maxAngle) {
  Engine::Vec2 d{to.x - from.x, to.y - from.y};
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  // For coinciding points atan2(0, 0) yields 0, so the unclamped result is -90.
  d = length > 0.00001f ? Engine::Vec2{d.x / length, d.y / length} : Engine::Vec2{0, 0};
  float angle = std::atan2(d.y, d.x) * Engine::Rad2Deg;
  // The limits apply before 90 is taken off, so they are measured from the x axis: with 45 to 135,
  // a target at 0 degrees is held at 45 and returns -45. Ordering them first is needed because
  // std::clamp requires low <= high.
  if (clamp) angle = std::clamp(angle, std::min(minAngle, maxAngle), std::max(minAngle, maxAngle));
  return angle - 90;
}

void LookAtMouse::LookAtCoord(Engine::Vec3 point) {
  if (_isSleeping) return;
  transform().SetEulerAngles({0, 0, AngleTowards(transform().Position(), point, clamp, minAngle, maxAngle)});
}

void LookAtMouse::LookAtObject(const Engine::SceneObject* obj) {
  if (obj) LookAtCoord(obj->transform.Position());
}

void LookAtMouse::OnFrame() {
  if (!AutoLook) return;
  Engine::Camera* cam = Engine::Camera::Main();
  if (!cam) return;
  for (const Engine::Touch& t : Engine::Input::Touches()) {
    // A finger resting still causes no turn, and only the first touch that began or moved is
    // followed.
    if (t.phase != Engine::TouchPhase::Began && t.phase != Engine::TouchPhase::Moved) continue;
    LookAtCoord(cam->ScreenToWorld({t.position.x, t.position.y, 0}));
    break;
  }
}

void LookAtMouse::Sleep(float seconds) {
  // An earlier sleep left running would clear the flag in the middle of the new one.
  if (sleeping) StopRoutine(sleeping);
  sleeping = StartRoutine(sleepRoutine(seconds));
}

void LookAtMouse::WakeUp() {
  if (sleeping) StopRoutine(sleeping);
  // The stopped routine no longer reaches its own reset, so the flag is cleared here.
  _isSleeping = false;
}

Engine::Routine LookAtMouse::sleepRoutine(float seconds) {
  co_await Engine::FrameEnd{};
  _isSleeping = true;
  co_await Engine::GameSeconds{seconds};
  _isSleeping = false;
}

}  // namespace KivUtils::GameUtil
