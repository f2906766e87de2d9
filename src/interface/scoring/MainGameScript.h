#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Interface {

// Base of a game played from a chapter's action list: its end plays the good or bad outcome movie
// of the game and moves the list on.
class MainGameScript : public Engine::Component {
 public:
  static void Describe(Engine::Fields<MainGameScript>&) {}

  // state 1: the child succeeded; anything else: failure. A second call only warns.
  virtual void die(int state);
  // The end of a game inside the open chapter: the outcome movie of the active game scene, then
  // the list moves on. Games on other bases use it too when they are played from a chapter.
  static void EndChapterGame(int state);
  // The open chapter's current action is a game that is the active scene.
  static bool PlayedFromChapter();

 protected:
  bool gameIsDead = false;
};

}  // namespace KivUtils::Interface
