#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Characters {

// A tap-to-fly character: every press (and the end of a touch) pushes it up, it keeps flying to
// the right at `speed`, turned no more than 45 degrees. Presses on objects carrying a component
// named in `hitExceptionScriptNames` (the close button) do not count. It stays put while `dead`.
class FlappyChar : public Engine::Component {
 public:
  std::vector<std::string> hitExceptionScriptNames{"GameCloseButton"};
  float forceToAdd = 2;
  float speed = 4;
  bool dead = true;

  static void Describe(Engine::Fields<FlappyChar>& f) {
    f("hitExceptionScriptNames", &FlappyChar::hitExceptionScriptNames)("forceToAdd", &FlappyChar::forceToAdd)(
        "speed", &FlappyChar::speed)("dead", &FlappyChar::dead);
  }

  void Init() { dead = false; }
  // Whether a press at this screen point is on an excepted object.
  bool IsExcepted(Engine::Vec2 screen) const;

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnLateFrame() override;

 private:
  void push(Engine::Vec2 screen, int times);
  Engine::Handle<Engine::RigidBody> body;
};

}  // namespace KivUtils::Characters
