/*
 * Moves an object around a centre in the x-y plane: while rotation is on, OnFrame hands the
 * frame's seconds to Step, which raises the speed and then sets the new position.
 */
#include "games/rotating_around_number/RotationCopntroller.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Clock.h"

KIV_COMPONENT(RotationCopntroller);

void RotationCopntroller::OnFrame() {
  if (canRotate) Step(Engine::Clock::Delta());
}

void RotationCopntroller::Step(float seconds) {
  // The test comes before the addition, so the speed can pass the top by part of a step: from
  // 19.9, a step of 0.1 s gives 22.4.
  if (speed < degreesPerSecond) speed += kAcceleration * seconds;
  Engine::Transform& t = transform();
  const Engine::SceneObject* centreObject = rotationPoint.Get();
  const Engine::Vec3 centre = centreObject ? centreObject->transform.Position() : Engine::Vec3{};
  // About (0, 0, -1): clockwise on screen.
  const float rad = -speed * seconds * Engine::Deg2Rad;
  const float c = std::cos(rad), s = std::sin(rad);
  const Engine::Vec3 p = t.Position();
  const float dx = p.x - centre.x, dy = p.y - centre.y;
  t.SetPosition({centre.x + dx * c - dy * s, centre.y + dx * s + dy * c, p.z});
  t.SetEulerAngles({});
}
