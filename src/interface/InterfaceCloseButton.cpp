/*
 * Quits the application through ParentGate, whether the request comes from a click or the back
 * key; both call QuitGuarded, which hands the quit to the gate as a callback.
 */
#include "interface/InterfaceCloseButton.h"

#include "engine/app/Platform.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "interface/ParentGate.h"

KIV_COMPONENT(KivUtils::Interface::InterfaceCloseButton);
KIV_COMPONENT(KivUtils::Interface::FolderButton);

namespace KivUtils::Interface {

void InterfaceCloseButton::QuitGuarded() { ParentGate::Guard([] { Engine::Platform::Quit(); }); }

void InterfaceCloseButton::OnStart() {
  spriteRenderer = Get<Engine::SpriteRenderer>();
  // Wires the pointer if OnCreate skipped it because of a UiImage; otherwise this just returns the
  // system already wired.
  mouseEventSystem = wirePointer();
}

void InterfaceCloseButton::OnFrame() {
  if (Engine::Input::BackKeyDown()) QuitGuarded();
}

void InterfaceCloseButton::buttonEvent(Engine::SceneObject* target, Events::MouseEventType type) {
  InterfaceButton::buttonEvent(target, type);
  if (type == Events::MouseEventType::CLICK) QuitGuarded();
}

}  // namespace KivUtils::Interface
