#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Interface {

// Turns the numbered children of its object into chapter elements, alternately lesson and game
// (1, 2, 3, 4 become lesson 1, game 1, lesson 2, game 2), and then removes itself.
class CapButtonResolver : public Engine::Component {
 public:
  static void Describe(Engine::Fields<CapButtonResolver>&) {}

 protected:
  void OnCreate() override;
};

}  // namespace KivUtils::Interface
