#include "interface/Element.h"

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

// Set in the scene file, the name is read as the element is made, so the chapter screen finds it
// resolved when it starts; set later, on the next frame.
void Element::OnCreate() { OnFrame(); }

void Element::OnFrame() {
  if (!tryToResolve) return;
  tryToResolve = false;
  const std::string name = Common::StringUtils::ToLower(Object().Name());
  const bool lesson = name.find("lesson") != std::string::npos || name.find("part") != std::string::npos;
  const bool game = name.find("game") != std::string::npos || name.find("joc") != std::string::npos;
  // The same trailing number as the actions' names: "game12" is game 12, as "cap1game12" is.
  const int trailing = TrailingNumber(name);
  const int id = trailing >= 0 ? trailing : ElementID;
  if (game)
    MakeElement(CapElementType::GAME, id);
  else if (lesson)
    MakeElement(CapElementType::LESSON, id);
  else
    ElementID = id;
}

}  // namespace KivUtils::Interface
