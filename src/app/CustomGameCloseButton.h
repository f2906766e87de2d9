#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"

// The close button of a game scene: a tap or the back key returns to the main interface, once.
class CustomGameCloseButton : public Engine::Component {
 public:
  bool canExit = true;

  static void Describe(Engine::Fields<CustomGameCloseButton>& f) { f("canExit", &CustomGameCloseButton::canExit); }

  void DoExit();

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void clicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
};
