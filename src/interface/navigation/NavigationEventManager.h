#pragma once
#include "engine/core/Component.h"

namespace KivUtils::Interface {

// Gives the navigation hub an object in the current scene: it hosts the navigator's waiting
// routine, and its destruction at a scene change resets the hub.
class NavigationEventManager : public Engine::Component {
 public:
  static NavigationEventManager* Instance();

 protected:
  void OnCreate() override;
  void OnDestroyed() override;
};

}  // namespace KivUtils::Interface
