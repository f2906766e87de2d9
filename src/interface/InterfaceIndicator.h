#pragma once
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "interface/Indicator.h"

namespace KivUtils::Interface {

// Two looks of the highlight: indicators[0] for lessons, indicators[1] for games.
class InterfaceIndicator : public Indicator {
 public:
  std::vector<Engine::Handle<Engine::SceneObject>> indicators;

  static void Describe(Engine::Fields<InterfaceIndicator>& f) { f("indicators", &InterfaceIndicator::indicators); }

  void UpdateIndicator(Element* interfaceElement) override;
};

}  // namespace KivUtils::Interface
