/*
 * Turns the pointer events of one arrow button into its look, its size and an OnClick call that
 * carries its direction.
 */
#include "games/catch_the_eggs/ButtonController.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(ButtonController);

using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;

void ButtonController::OnCreate() {
  sequence = Get<KivUtils::Visual::ObjectSequence>();
  // Read once, before any press, so each press scales the resting size: a second DOWN without a
  // release gives 0.8 of it again, not 0.64.
  restScale = transform().LocalScale();
}

void ButtonController::OnStart() {
  Object().GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<ButtonController>(this),
                                                              &ButtonController::PointerEvent);
}

void ButtonController::OnDestroyed() {
  if (auto* events = Get<MouseEventSystem>()) events->MouseEvent.UnsubscribeAll(this);
}

void ButtonController::PointerEvent(Engine::SceneObject*, MouseEventType type) {
  switch (type) {
    case MouseEventType::ENTER:
      if (sequence) sequence->setCurrentChildIndex(1);
      break;
    case MouseEventType::EXIT:
      if (sequence) sequence->setCurrentChildIndex(0);
      // Leaving with the finger still down ends the press here, and later frames then have nothing
      // to restore.
      restore();
      break;
    case MouseEventType::DOWN:
      pressed = true;
      transform().SetLocalScale(restScale * 0.8f);
      // Raised on the press, not on the release, so listeners react while the button is still
      // small.
      if (OnClick.HasSubscribers()) OnClick.Raise(isRight);
      break;
    case MouseEventType::UP:
      restore();
      break;
    default:
      break;
  }
}

// A finger that slides off the button before lifting sends no UP to it; it must not stay small.
void ButtonController::OnFrame() {
  if (pressed && Engine::Input::ButtonUp(0)) restore();
}

void ButtonController::restore() {
  pressed = false;
  transform().SetLocalScale(restScale);
}
