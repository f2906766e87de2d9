#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

// Base of every mini-game: a game decides when it is over and calls Die(), which takes the
// pointer away from the finished game and leads to "Outro".
class CustomMainGameScript : public Engine::Component {
 public:
  static void Describe(Engine::Fields<CustomMainGameScript>&) {}

  void Die();

  // The introduction's line of a game scene "capXgameY" ("Sounds/Intros/cXiY"); empty otherwise.
  static std::string IntroLineOf(const std::string& scene);

 protected:
  // The speaker button says the game's introduction until the game names a thing it asks for.
  void OnCreate() override;
};
