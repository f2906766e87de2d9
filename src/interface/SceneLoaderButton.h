#pragma once
#include <string>

#include "interface/InterfaceButton.h"

namespace KivUtils::Interface {

// Loads a scene by name through the navigator: sceneToLoad, or the button's own name when blank.
class SceneLoaderButton : public InterfaceButton {
 public:
  std::string sceneToLoad;

  static void Describe(Engine::Fields<SceneLoaderButton>& f) {
    f.Inherit<InterfaceButton>()("sceneToLoad", &SceneLoaderButton::sceneToLoad);
  }

 protected:
  void OnStart() override;
  void buttonEvent(Engine::SceneObject* target, Events::MouseEventType type) override;
};

}  // namespace KivUtils::Interface
