#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"

namespace KivUtils::Characters {

// A character steered sideways (keys or on-screen arrows) within minX … maxX on the physics step,
// that jumps with a force and reports what it hits and the triggers it enters (but those whose
// names contain an entry of `exceptioNames`).
class RocketChar : public Engine::Component, public Engine::PhysicsListener {
 public:
  Engine::Event<RocketChar*, Engine::Collider*, const Engine::Collision&> RocketCharHit;
  Engine::Event<RocketChar*, Engine::Collider*> RocketCharTriggered;
  std::vector<std::string> exceptioNames{"Arrow"};
  bool canMove = true;
  float minX = 0, maxX = 0;
  Engine::Handle<Engine::SceneObject> leftArrow, rightArrow;
  float horizontalSpeed = 0.5f;
  float jumpMaxForce = 500;
  Engine::Handle<Engine::RigidBody> body;

  static void Describe(Engine::Fields<RocketChar>& f) {
    f("exceptioNames", &RocketChar::exceptioNames)("canMove", &RocketChar::canMove)("minX", &RocketChar::minX)(
        "maxX", &RocketChar::maxX)("leftArrow", &RocketChar::leftArrow)("rightArrow", &RocketChar::rightArrow)(
        "horizontalSpeed", &RocketChar::horizontalSpeed)("jumpMaxForce", &RocketChar::jumpMaxForce)(
        "body", &RocketChar::body);
  }

  void addJump();
  bool GoLeft() const { return goLeft; }
  bool GoRight() const { return goRight; }

  void OnTriggerEnter(Engine::Collider& other) override;
  void OnCollisionEnter(const Engine::Collision& collision) override;

 protected:
  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  void physicsStep();
  void moveBy(float dx);
  void arrowEvent(Engine::SceneObject* target, Events::MouseEventType type);
  bool goLeft = false, goRight = false;
  Engine::SubscriptionId stepSubscription_ = 0;
};

}  // namespace KivUtils::Characters
