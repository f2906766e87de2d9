#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventSystem.h"

namespace KivUtils::Interface {

// Base of the menu's picture buttons in the world: they take pointer events with hover, show
// overState while pressed or hovered, and give the cursor back when the pointer leaves.
class InterfaceButton : public Engine::Component {
 public:
  std::shared_ptr<Engine::Sprite> normalState;
  std::shared_ptr<Engine::Sprite> overState;
  Engine::Handle<Events::MouseEventSystem> mEventSystem;

  static void Describe(Engine::Fields<InterfaceButton>& f) {
    f("normalState", &InterfaceButton::normalState)("overState", &InterfaceButton::overState);
  }

 protected:
  void OnCreate() override;
  void OnDestroyed() override;
  // Pointer events of the button's own object; CLICK reaches the derived button here.
  virtual void buttonEvent(Engine::SceneObject* target, Events::MouseEventType type);
  Events::MouseEventSystem* wirePointer();

 private:
  void showState(bool over);
};

}  // namespace KivUtils::Interface
