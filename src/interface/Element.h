#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"
#include "interface/InterfaceAction.h"

namespace KivUtils::Interface {

// An element of the chapter screen: a lesson or a game with its ID, matched against the element
// each action's name stands for. With tryToResolve it reads both from its object's name once.
class Element : public Engine::Component, public IElement {
 public:
  CapElementType type = CapElementType::LESSON;
  int ElementID = 0;
  bool tryToResolve = false;

  static void Describe(Engine::Fields<Element>& f) {
    f("type", &Element::type)("ElementID", &Element::ElementID)("tryToResolve", &Element::tryToResolve);
  }

  CapElementType getElementType() const override { return type; }
  int getElementID() const override { return ElementID; }
  bool isSameElementMetadata(const IElement* b) const override {
    return b && b->getElementID() == ElementID && b->getElementType() == type;
  }

  // Makes this a lesson with a box collider or a game with a circle collider.
  void MakeElement(CapElementType elementType, int id);

 protected:
  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace KivUtils::Interface
