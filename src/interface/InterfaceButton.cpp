/*
 * Turns pointer events into a button's look. wirePointer subscribes buttonEvent to the object's
 * event system, buttonEvent picks the state, and showState swaps the sprite; derived buttons
 * extend buttonEvent to act on CLICK.
 */
#include "interface/InterfaceButton.h"

#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiImage.h"

KIV_COMPONENT(KivUtils::Interface::InterfaceButton);

namespace KivUtils::Interface {

using Events::MouseEventType;

void InterfaceButton::OnCreate() {
  // An object with a UiImage is not wired here; a derived class can still call wirePointer itself.
  if (!Get<Engine::UiImage>()) wirePointer();
}

Events::MouseEventSystem* InterfaceButton::wirePointer() {
  // A second call returns the stored system, so buttonEvent is not subscribed twice and one press
  // is not handled twice.
  if (mEventSystem) return mEventSystem.Get();
  auto* system = Object().GetOrAdd<Events::MouseEventSystem>();
  mEventSystem = system;
  system->MouseEvent.Subscribe(Engine::Handle<InterfaceButton>(this), &InterfaceButton::buttonEvent);
  Events::MouseEventProccessor::Instance()->captureMouseMouveEvents = true;
  return system;
}

void InterfaceButton::OnDestroyed() {
  if (auto* system = mEventSystem.Get())
    system->MouseEvent.Unsubscribe(Engine::Handle<InterfaceButton>(this), &InterfaceButton::buttonEvent);
}

void InterfaceButton::buttonEvent(Engine::SceneObject*, MouseEventType type) {
  switch (type) {
    case MouseEventType::DOWN:
    case MouseEventType::ENTER: showState(true); break;
    case MouseEventType::UP: showState(false); break;
    case MouseEventType::EXIT:
      showState(false);
      Engine::Cursor::Reset();
      break;
    default: break;
  }
}

void InterfaceButton::showState(bool over) {
  auto* renderer = Get<Engine::SpriteRenderer>();
  if (!renderer) return;
  const auto& sprite = over ? overState : normalState;
  // A state without a sprite leaves the current picture in place.
  if (sprite) renderer->sprite = sprite;
}

}  // namespace KivUtils::Interface
