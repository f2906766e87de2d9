#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/IndexedList.h"
#include "engine/core/Math.h"
#include "engine/scene/Fields.h"

class b2Body;

namespace Engine {

namespace detail {
struct PhysicsAccess;
}

enum class BodyType { Dynamic, Kinematic, Static };
inline constexpr auto EnumEntries(BodyType*) {
  return std::array{std::pair{"Dynamic", BodyType::Dynamic}, std::pair{"Kinematic", BodyType::Kinematic},
                    std::pair{"Static", BodyType::Static}};
}

enum class ForceMode { Force, Impulse };

// A simulated body for the colliders of its object and its children. Dynamic bodies fall and
// are pushed; kinematic ones move only by their velocity; static ones stay. Setting the
// transform moves (teleports) the body. Two bodies that are not dynamic never touch.
class RigidBody : public Component {
 public:
  BodyType bodyType = BodyType::Dynamic;
  float mass = 1;             // unless useAutoMass: then from the colliders' density and area
  bool useAutoMass = false;
  float gravityScale = 1;
  float linearDrag = 0;
  float angularDrag = 0.05f;
  bool fixedRotation = false;
  bool continuous = false;  // fast movers that must not pass through thin colliders

  static void Describe(Fields<RigidBody>& f) {
    f("bodyType", &RigidBody::bodyType)("mass", &RigidBody::mass)("useAutoMass", &RigidBody::useAutoMass)(
        "gravityScale", &RigidBody::gravityScale)("linearDrag", &RigidBody::linearDrag)(
        "angularDrag", &RigidBody::angularDrag)("fixedRotation", &RigidBody::fixedRotation)(
        "continuous", &RigidBody::continuous);
  }

  Vec2 Velocity() const;
  void SetVelocity(Vec2 velocity);
  float AngularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);
  void AddForce(Vec2 force, ForceMode mode = ForceMode::Force);
  void AddTorque(float torque, ForceMode mode = ForceMode::Force);
  void SetBodyType(BodyType type);
  void SetGravityScale(float scale);
  float Mass() const;
  void SetMass(float value);
  bool IsAwake() const;
  void WakeUp();
  Vec2 Position() const;  // the body's place (world)

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend struct detail::PhysicsAccess;
  void apply();  // fields to the Box2D body
  b2Body* body_ = nullptr;
  Vec2 written_{};          // place written to the transform after the last step
  float writtenAngle_ = 0;  // degrees
  Vec2 pendingVelocity_{};
  float pendingAngular_ = 0;
  std::uint32_t worldGeneration_ = 0;
  ListSlot slot_;
};

}  // namespace Engine
