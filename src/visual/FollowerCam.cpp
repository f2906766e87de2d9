/*
 * Moves the camera after its target from one of three callbacks, chosen by updateToUse. OnStart
 * records the camera's position and its offset from the target, which Move() relies on. Move()
 * then works out x and y, directly or through SmoothDamp(), applies the axis switches and bounds,
 * and remembers the target's position for the next look-ahead. Depth stays at its starting value.
 */
#include "visual/FollowerCam.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Loop.h"
#include "engine/time/Clock.h"

KIV_COMPONENT(KivUtils::Visual::FollowerCam);

namespace KivUtils::Visual {

using Engine::Vec3;

float FollowerCam::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  // The floor keeps the division below finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * deltaTime;
  // The polynomial approximates e^x, so decay is close to exp(-x) and stays stable for long steps.
  // From 0 towards 10 at rest, with smoothTime 0.8 and a 0.02 second step, x is 0.05, decay about
  // 0.951, the result about 0.012 and the velocity about 1.19.
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never pass the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = deltaTime > 0 ? (out - target) / deltaTime : 0;
  }
  return out;
}

void FollowerCam::OnStart() {
  originalPosition = transform().Position();
  if (Engine::SceneObject* t = target.Get()) {
    offset = originalPosition - t->transform.Position();
    targetLastPostion = t->transform.Position();
  }
}

void FollowerCam::OnEnabled() {
  stepSubscription_ = Engine::Physics::BeforeStep().Subscribe(Engine::Handle<FollowerCam>(this), [this] {
    // A physics step can come between enabling and OnStart, when the offset and original position
    // are not yet recorded.
    if (updateToUse == UpdateType::Physics && IsStarted()) Move(static_cast<float>(Engine::Loop::FixedPhysicsStep()));
  });
}

void FollowerCam::OnDisabled() { Engine::Physics::BeforeStep().Unsubscribe(stepSubscription_); }

void FollowerCam::OnFrame() {
  if (updateToUse == UpdateType::Frame) Move(Engine::Clock::Delta());
}

void FollowerCam::OnLateFrame() {
  if (updateToUse == UpdateType::Late) Move(Engine::Clock::Delta());
}

void FollowerCam::Move(float dt) {
  Engine::SceneObject* t = target.Get();
  if ((!followOnX && !followOnY) || !t) return;
  const Vec3 targetPos = t->transform.Position();
  const Vec3 cam = transform().Position();
  float x = 0, y = 0;
  if (useSmoothFollow) {
    Vec3 base = targetPos + (useOffsetForSmooth ? offset : Vec3{});
    // The distance is per call, not per second: with 0.02 second steps, 0.1 units means faster
    // than 5 units per second. Above that the look-ahead jumps straight to 2 units; fading from
    // there takes about 2.9 seconds.
    const float moved = targetPos.x - targetLastPostion.x;
    if (std::fabs(moved) > 0.1f) {
      lookAheadPosition = {moved > 0 ? 2.0f : -2.0f, 0, 0};
    } else {
      // Back towards no look-ahead at 0.7 units per second.
      Vec3 d = lookAheadPosition * -1.0f;
      float len = d.Length(), stepLen = 0.7f * dt;
      // Snapping to zero within one step avoids overshoot and also a division by a zero length.
      lookAheadPosition = len <= stepLen ? Vec3{} : lookAheadPosition + d * (stepLen / len);
    }
    Vec3 aim = base + lookAheadPosition;
    aim.z = cam.z;
    x = SmoothDamp(cam.x, aim.x, currentVelocity.x, smoothing, dt);
    y = SmoothDamp(cam.y, aim.y, currentVelocity.y, smoothing, dt);
  } else {
    Vec3 p = targetPos + offset;
    x = p.x;
    y = p.y;
  }
  // An axis that is not followed returns to its starting value. Ordering the bounds lets them be
  // entered either way round; std::clamp is undefined when the low bound exceeds the high one.
  if (!followOnX) x = originalPosition.x;
  else if (constrainedOnX) x = std::clamp(x, std::min(minX, maxX), std::max(minX, maxX));
  if (!followOnY) y = originalPosition.y;
  else if (constrainedOnY) y = std::clamp(y, std::min(minY, maxY), std::max(minY, maxY));
  transform().SetPosition({x, y, originalPosition.z});
  targetLastPostion = targetPos;
}

}  // namespace KivUtils::Visual
