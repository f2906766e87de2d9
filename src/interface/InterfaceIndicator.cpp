/*
 * Shows one of two highlight objects according to the type of the element passed in.
 */
#include "interface/InterfaceIndicator.h"

#include "engine/scene/ComponentRegistry.h"
#include "interface/Element.h"

KIV_COMPONENT(KivUtils::Interface::InterfaceIndicator);

namespace KivUtils::Interface {

void InterfaceIndicator::UpdateIndicator(Element* interfaceElement) {
  // A null element counts as no game, so indicators[0] is shown; entries past the second are left
  // untouched.
  const bool game = interfaceElement && interfaceElement->getElementType() == CapElementType::GAME;
  for (std::size_t i = 0; i < indicators.size() && i < 2; ++i)
    if (Engine::SceneObject* o = indicators[i].Get()) o->SetActive((i == 1) == game);
}

}  // namespace KivUtils::Interface
