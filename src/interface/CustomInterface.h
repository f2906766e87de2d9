#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Interface {

// Places the web-site and app-store buttons of the home screen side by side.
class CustomInterface : public Engine::Component {
 public:
  Engine::Handle<Engine::SceneObject> _siteButton;
  Engine::Handle<Engine::SceneObject> _playStoreButton;

  static void Describe(Engine::Fields<CustomInterface>& f) {
    f("_siteButton", &CustomInterface::_siteButton)("_playStoreButton", &CustomInterface::_playStoreButton);
  }

 protected:
  void OnStart() override;
};

}  // namespace KivUtils::Interface
