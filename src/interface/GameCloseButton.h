#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"

namespace KivUtils::Interface {

// The close button of a game played from a chapter's action list: a tap or the back key steps the
// list back over the game and returns to the chapter screen, once.
class GameCloseButton : public Engine::Component {
 public:
  bool canExit = true;

  static void Describe(Engine::Fields<GameCloseButton>& f) { f("canExit", &GameCloseButton::canExit); }

  virtual void doExit();

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void clicked(Engine::SceneObject* target, Events::MouseEventType type);
};

}  // namespace KivUtils::Interface
