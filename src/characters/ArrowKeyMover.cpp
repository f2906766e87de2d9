/*
 * Turns held keys and presses on screen arrows into steps inside a box. Pointer events on the
 * arrow colliders only set or clear the four go flags; each frame combines those flags with the
 * keys and calls the Move methods, which check the permissions and the edge. The subscriptions
 * made at the start are removed on destruction.
 */
#include "characters/ArrowKeyMover.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Clock.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(KivUtils::Characters::ArrowKeyMover);

namespace KivUtils::Characters {

using Engine::Input;
using Engine::Key;

void ArrowKeyMover::OnStart() {
  for (auto* arrow : {&upArrow, &downArrow, &leftArrow, &rightArrow}) {
    Engine::Collider* c = arrow->Get();
    if (!c) continue;
    c->Object().SetActive(true);
    c->SetEnabled(true);
    c->Object().GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<ArrowKeyMover>(this),
                                                                           &ArrowKeyMover::arrowEvent);
  }
}

void ArrowKeyMover::OnDestroyed() {
  // Looks the event component up without adding one, so teardown creates nothing on an arrow.
  for (auto* arrow : {&upArrow, &downArrow, &leftArrow, &rightArrow})
    if (Engine::Collider* c = arrow->Get())
      if (auto* events = c->Object().Get<Events::MouseEventSystem>()) events->MouseEvent.UnsubscribeAll(this);
}

void ArrowKeyMover::arrowEvent(Engine::SceneObject* target, Events::MouseEventType type) {
  if (type != Events::MouseEventType::DOWN && type != Events::MouseEventType::UP) return;
  const bool down = type == Events::MouseEventType::DOWN;
  auto is = [target](const Engine::Handle<Engine::Collider>& arrow) {
    // The handle is tested before it is dereferenced, so an unset arrow matches no target.
    return arrow && &arrow->Object() == target;
  };
  if (is(leftArrow)) goLeft = down;
  if (is(rightArrow)) goRight = down;
  if (is(upArrow)) goUp = down;
  if (is(downArrow)) goDown = down;
}

void ArrowKeyMover::OnFrame() {
  // Opposite directions do not exclude each other: with left and right both held, the two steps
  // cancel out unless one of them is refused.
  if (Input::KeyHeld(Key::LeftArrow) || Input::KeyHeld(Key::A) || goLeft) MoveLeft();
  if (Input::KeyHeld(Key::RightArrow) || Input::KeyHeld(Key::D) || goRight) MoveRight();
  if (Input::KeyHeld(Key::UpArrow) || Input::KeyHeld(Key::W) || goUp) MoveUp();
  if (Input::KeyHeld(Key::DownArrow) || Input::KeyHeld(Key::S) || goDown) MoveDown();
  // Comes after the moves, so a flag that is still set gives one last step in the frame of the
  // release. Held keys are read afresh and are not affected.
  if (Input::ButtonUp(0) || Input::ButtonUp(1)) goLeft = goRight = goUp = goDown = false;
}

// Each step is made whole or not at all: the mover never stops exactly at the edge of its box.
void ArrowKeyMover::MoveLeft() {
  if (!canMove || !canMoveLeft) return;
  Engine::Vec3 p = transform().Position();
  p.x -= horizontalSpeed * Engine::Clock::Delta();
  // With minX 0, x at 0.05 and a step of 0.1, the target -0.05 is refused and x stays 0.05. Only
  // the edge moved towards is tested, so an object placed beyond maxX can still come back.
  if (p.x >= minX) transform().SetPosition(p);
}

void ArrowKeyMover::MoveRight() {
  if (!canMove || !canMoveRight) return;
  Engine::Vec3 p = transform().Position();
  p.x += horizontalSpeed * Engine::Clock::Delta();
  if (p.x <= maxX) transform().SetPosition(p);
}

void ArrowKeyMover::MoveUp() {
  if (!canMove || !canMoveUp) return;
  Engine::Vec3 p = transform().Position();
  p.y += verticalSpeed * Engine::Clock::Delta();
  if (p.y <= maxY) transform().SetPosition(p);
}

void ArrowKeyMover::MoveDown() {
  if (!canMove || !canMoveDown) return;
  Engine::Vec3 p = transform().Position();
  p.y -= verticalSpeed * Engine::Clock::Delta();
  if (p.y >= minY) transform().SetPosition(p);
}

}  // namespace KivUtils::Characters
