#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"
#include "interface/Element.h"
#include "interface/Indicator.h"

namespace KivUtils::Interface {

// The chapter screen "Interface_Capitol": shows the open chapter's elements, highlights the one
// its action list stands on, and plays the list from the element the child picks. A tap
// highlights, a double tap or the play button plays, back returns to the main interface.
class CapitolInterface : public Engine::Component {
 public:
  Engine::Handle<Engine::SceneObject> backButton;
  Engine::Handle<Indicator> indicator;
  Engine::Handle<Engine::SceneObject> playButton;
  std::vector<Engine::Handle<Engine::SceneObject>> capitols;  // one root per chapter
  std::vector<Engine::Handle<Element>> lessonElements;
  std::vector<Engine::Handle<Element>> gameElements;
  Engine::Handle<Element> _activeElement;
  bool skipNoneVisual = false;
  std::vector<Engine::Handle<Element>> _currentCapitolElements;

  static void Describe(Engine::Fields<CapitolInterface>& f) {
    f("backButton", &CapitolInterface::backButton)("indicator", &CapitolInterface::indicator)(
        "playButton", &CapitolInterface::playButton)("capitols", &CapitolInterface::capitols)(
        "skipNoneVisual", &CapitolInterface::skipNoneVisual);
  }

  Element* ActiveELement() const { return _activeElement.Get(); }
  void ActiveELement(Element* element);
  const std::vector<Engine::Handle<Element>>& currentCapitolElements() const { return _currentCapitolElements; }

  void SelectActive();
  void JumpTo();
  void handleGoBack(Engine::SceneObject* target, Events::MouseEventType type);
  virtual void handlePlay(Engine::SceneObject* target, Events::MouseEventType type);
  virtual void doElementClick(Engine::SceneObject* targetObject, Events::MouseEventType type);

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  Element* firstMatching(const std::vector<Engine::Handle<Element>>& list, const IElement& wanted) const;
};

}  // namespace KivUtils::Interface
