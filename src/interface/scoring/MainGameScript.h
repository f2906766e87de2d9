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

 protected:
  bool gameIsDead = false;
};

}  // namespace KivUtils::Interface
