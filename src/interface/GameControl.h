#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"

namespace KivUtils::Interface {

// Continue and restart after a chapter game's outcome movie: continue returns to the chapter
// screen, restart plays the game again.
class GameControl : public Engine::Component {
 public:
  Engine::Handle<Engine::SceneObject> continueButton;
  Engine::Handle<Engine::SceneObject> restartButton;
  // The chapter (1-based) and game number of the last game that ended through its outcome movie.
  static inline int lastOutroGameIndex = 0;
  static inline int lastOutroCapIndex = 0;

  static void Describe(Engine::Fields<GameControl>& f) {
    f("continueButton", &GameControl::continueButton)("restartButton", &GameControl::restartButton);
  }

  void doContinueClick(Engine::SceneObject* target, Events::MouseEventType type);
  void doRestartClick(Engine::SceneObject* target, Events::MouseEventType type);

 protected:
  void OnCreate() override;
};

}  // namespace KivUtils::Interface
