#pragma once
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/ObjectTemplate.h"

namespace KivUtils::Visual {

// Time of a move at constant speed, from a reference distance and its time.
class TimeCalculator {
 public:
  // A distance or time of 0 throws std::invalid_argument("Distance and/or time cannot be 0").
  TimeCalculator(Engine::Vec3 refPoint1, Engine::Vec3 refPoint2, float time);
  TimeCalculator(float distance, float time);

  float Distance() const { return _distance; }
  float Time() const { return _time; }
  float calcTime(Engine::Vec3 point1, Engine::Vec3 point2) const;
  float calcTime(float newDistance) const;

 private:
  float _distance = 1;
  float _time = 1;
};

// Small 2D geometry.
class Geom {
 public:
  static inline int _rows = 0;
  static inline int _cols = 0;
  static inline float _size = 0;
  static inline std::shared_ptr<Engine::ObjectTemplate> _gridTemplate;

  // Pushes the object's rigid body from launchPoint towards target with the given force;
  // an object without one throws std::invalid_argument("You can only launch an object with rigidbody2D!").
  static void launchObj(Engine::SceneObject* obj, Engine::Vec3 launchPoint, Engine::Vec3 target, float velocity);
  static void launchObj(Engine::RigidBody* body, Engine::Vec3 launchPoint, Engine::Vec3 target, float velocity);
  static float normalRotation(float rot);  // into [0, 360)
  static Engine::Vec3 getMidPont(Engine::Vec3 p1, Engine::Vec3 p2);
};

// A line of text that flies up and away under physics.
class FloatingText {
 public:
  static Engine::SceneObject* makeFloatingText(const std::string& text, Engine::Vec3 position, Engine::Color c,
                                               const std::string& font);
};

}  // namespace KivUtils::Visual
