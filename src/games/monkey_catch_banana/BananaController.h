#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

// The lowered flag of one bunch of bananas: true while the bunch is down.
class BananaController : public Engine::Component {
 public:
  bool isClicked = false;
  static void Describe(Engine::Fields<BananaController>& f) { f("isClicked", &BananaController::isClicked); }
};
