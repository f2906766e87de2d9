#pragma once
#include "interface/InterfaceButton.h"

namespace KivUtils::Interface {

// A chapter button "cap" + number opens that chapter on the chapter screen; the button "intro"
// plays the introduction movie again.
class CapButton : public InterfaceButton {
 public:
  static inline bool isIntroOffline = false;

  static void Describe(Engine::Fields<CapButton>& f) { f.Inherit<InterfaceButton>(); }

  void openCap();

 protected:
  void OnStart() override;
  void buttonEvent(Engine::SceneObject* target, Events::MouseEventType type) override;
};

}  // namespace KivUtils::Interface
