#include "interface/Element.h"

#include <cctype>

#include "common/StringUtils.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::Interface::Element);

namespace KivUtils::Interface {

void Element::MakeElement(CapElementType elementType, int id) {
  type = elementType;
  ElementID = id;
  if (type == CapElementType::GAME)
    Object().GetOrAdd<Engine::CircleCollider>();
  else
    Object().GetOrAdd<Engine::BoxCollider>();
}

void Element::OnFrame() {
  if (!tryToResolve) return;
  tryToResolve = false;
  const std::string name = Common::StringUtils::ToLower(Object().Name());
  const bool lesson = name.find("lesson") != std::string::npos || name.find("part") != std::string::npos;
  const bool game = name.find("game") != std::string::npos || name.find("joc") != std::string::npos;
  int id = ElementID;
  if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) id = name.back() - '0';
  if (game)
    MakeElement(CapElementType::GAME, id);
  else if (lesson)
    MakeElement(CapElementType::LESSON, id);
  else
    ElementID = id;
}

}  // namespace KivUtils::Interface
