#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

// On each falling egg: the lane it was laid in.
class EggController : public Engine::Component {
 public:
  int positionIndex = 0;

  static void Describe(Engine::Fields<EggController>& f) { f("positionIndex", &EggController::positionIndex); }
};
