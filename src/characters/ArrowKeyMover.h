#pragma once
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"

namespace KivUtils::Characters {

// Moves its object with the arrow keys (or W, A, S, D) and with on-screen arrows, inside a box.
// A step that would leave the box is not made; letting go of the pointer anywhere stops the
// on-screen arrows.
class ArrowKeyMover : public Engine::Component {
 public:
  bool canMove = true;
  bool canMoveUp = false, canMoveDown = false, canMoveRight = false, canMoveLeft = false;
  float horizontalSpeed = 0, verticalSpeed = 0;  // units per second
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  Engine::Handle<Engine::Collider> upArrow, downArrow, leftArrow, rightArrow;  // each optional

  static void Describe(Engine::Fields<ArrowKeyMover>& f) {
    f("canMove", &ArrowKeyMover::canMove)("canMoveUp", &ArrowKeyMover::canMoveUp)(
        "canMoveDown", &ArrowKeyMover::canMoveDown)("canMoveRight", &ArrowKeyMover::canMoveRight)(
        "canMoveLeft", &ArrowKeyMover::canMoveLeft)("horizontalSpeed", &ArrowKeyMover::horizontalSpeed)(
        "verticalSpeed", &ArrowKeyMover::verticalSpeed)("minX", &ArrowKeyMover::minX)("maxX", &ArrowKeyMover::maxX)(
        "minY", &ArrowKeyMover::minY)("maxY", &ArrowKeyMover::maxY)("upArrow", &ArrowKeyMover::upArrow)(
        "downArrow", &ArrowKeyMover::downArrow)("leftArrow", &ArrowKeyMover::leftArrow)(
        "rightArrow", &ArrowKeyMover::rightArrow);
  }

  bool GoLeft() const { return goLeft; }
  bool GoRight() const { return goRight; }
  bool GoUp() const { return goUp; }
  bool GoDown() const { return goDown; }

  void MoveLeft();
  void MoveRight();
  void MoveUp();
  void MoveDown();

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void arrowEvent(Engine::SceneObject* target, Events::MouseEventType type);
  bool goLeft = false, goRight = false, goUp = false, goDown = false;
};

}  // namespace KivUtils::Characters
