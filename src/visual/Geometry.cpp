/*
 * Provides small geometry helpers and a floating text built on them. TimeCalculator turns a
 * reference distance and time into travel times at the same pace. Geom launches bodies, normalises
 * angles and finds midpoints. FloatingText creates a label with a rigid body and pushes it off
 * through Geom::launchObj().
 */
#include "visual/Geometry.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/scene/Resources.h"
#include "engine/text/Font.h"
#include "engine/text/TextLabel.h"

namespace KivUtils::Visual {

using Engine::Vec3;

TimeCalculator::TimeCalculator(Vec3 refPoint1, Vec3 refPoint2, float time)
    : TimeCalculator(Vec3::Distance(refPoint1, refPoint2), time) {}

TimeCalculator::TimeCalculator(float distance, float time) : _distance(distance), _time(time) {
  // A zero distance would later be divided by, and a zero time would make every finite result 0.
  // Two equal reference points are refused here too.
  if (distance == 0 || time == 0) throw std::invalid_argument("Distance and/or time cannot be 0");
}

float TimeCalculator::calcTime(Vec3 point1, Vec3 point2) const { return Vec3::Distance(point1, point2) * _time / _distance; }
// With a reference of 10 units in 2 seconds, 25 units take 5 seconds.
float TimeCalculator::calcTime(float newDistance) const { return _time * newDistance / _distance; }

void Geom::launchObj(Engine::SceneObject* obj, Vec3 launchPoint, Vec3 target, float velocity) {
  Engine::RigidBody* body = obj ? obj->Get<Engine::RigidBody>() : nullptr;
  if (!body) throw std::invalid_argument("You can only launch an object with rigidbody2D!");
  launchObj(body, launchPoint, target, velocity);
}

void Geom::launchObj(Engine::RigidBody* body, Vec3 launchPoint, Vec3 target, float velocity) {
  Engine::Vec2 d = (target - launchPoint).xy();
  float len = d.Length();
  // Only the direction comes from the two points; velocity is the size of the force. Points that
  // nearly coincide give no direction, so the force is zero.
  body->AddForce(len > 0.00001f ? d / len * velocity : Engine::Vec2{});
}

float Geom::normalRotation(float rot) {
  if (!std::isfinite(rot)) return 0;
  // fmod keeps the sign: -450 becomes -90, which the first loop lifts to 270. The second loop
  // catches a tiny negative angle that rounds to exactly 360 when 360 is added.
  rot = std::fmod(rot, 360.0f);  // whole turns at once rather than one by one
  while (rot < 0) rot += 360;
  while (rot >= 360) rot -= 360;
  return rot;
}

Vec3 Geom::getMidPont(Vec3 p1, Vec3 p2) { return (p1 + p2) / 2; }

Engine::SceneObject* FloatingText::makeFloatingText(const std::string& text, Vec3 position, Engine::Color c,
                                                    const std::string& font) {
  auto* o = Engine::World::Create("floatingT");
  o->transform.SetPosition(position);  // starts where it was asked to
  auto* label = o->Add<Engine::TextLabel>();
  label->color = c;
  label->font = Engine::Resources::Load<Engine::Font>(font);
  label->text = text;
  label->alignment = Engine::TextAlignment::Center;
  auto* body = o->Add<Engine::RigidBody>();
  // Measured after the font and text are set, since the size depends on both.
  Engine::Vec2 half = label->TextSize() / 2;
  Vec3 from = o->transform.Position();
  // The size sets only the angle, so wider text leaves more flatly. A half size of (2, 0.5) gives
  // the direction (12, 3) and a force of about (38.8, 9.7).
  Geom::launchObj(body, from, from + Vec3{6 * half.x, 6 * half.y, 0}, 40);
  return o;
}

}  // namespace KivUtils::Visual
