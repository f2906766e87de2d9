#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

// Base of every mini-game: a game decides when it is over and calls Die(), which takes the
// pointer away from the finished game and leads to "Outro".
class CustomMainGameScript : public Engine::Component {
 public:
  static void Describe(Engine::Fields<CustomMainGameScript>&) {}

  void Die();
};
