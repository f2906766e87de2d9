#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

// A platform (or anything) going up and down between two world y values, for ever. What stands on
// it is lifted by the physics, not carried.
class PlatformMoverY : public Engine::Component {
 public:
  float upY = 0;
  float downY = 0;
  float moveTime = 2;
  bool isGoingUp = true;

  static void Describe(Engine::Fields<PlatformMoverY>& f) {
    f("upY", &PlatformMoverY::upY)("downY", &PlatformMoverY::downY)("moveTime", &PlatformMoverY::moveTime)(
        "isGoingUp", &PlatformMoverY::isGoingUp);
  }

 protected:
  void OnStart() override;

 private:
  void move();
};
