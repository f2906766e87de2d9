#pragma once
#include "engine/core/Component.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Fields.h"

// A platform going back and forth between two world x values, for ever. The character standing
// on it rides along (it becomes the platform's child) until it leaves it.
class PlatformMoverX : public Engine::Component, public Engine::PhysicsListener {
 public:
  float leftX = 0;
  float rightX = 0;
  float moveTime = 2;
  bool isGoingRight = true;

  static void Describe(Engine::Fields<PlatformMoverX>& f) {
    f("leftX", &PlatformMoverX::leftX)("rightX", &PlatformMoverX::rightX)("moveTime", &PlatformMoverX::moveTime)(
        "isGoingRight", &PlatformMoverX::isGoingRight);
  }

  void OnCollisionEnter(const Engine::Collision& collision) override;
  void OnCollisionExit(const Engine::Collision& collision) override;
  bool Carries(const Engine::SceneObject* character) const;

 protected:
  void OnStart() override;

 private:
  void move();
};
