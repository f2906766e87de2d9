#pragma once
#include "engine/core/Component.h"

namespace KivUtils::Interface {

class Element;

// The highlight of the chapter screen.
class Indicator : public Engine::Component {
 public:
  virtual void UpdateIndicator(Element* interfaceElement) = 0;
};

}  // namespace KivUtils::Interface
