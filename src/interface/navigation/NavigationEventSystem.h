#pragma once
#include <memory>

#include "engine/core/Handle.h"
#include "engine/events/Event.h"
#include "interface/navigation/NavigationEventManager.h"
#include "interface/navigation/NavigationEventParams.h"

namespace KivUtils::Interface {

// The per-scene navigation hub. It lives as long as the scene that hosts its manager, so every
// subscription ends at the next scene change.
class NavigationEventSystem {
 public:
  using NavigationDelegate = Engine::Event<NavigationEventParamsRef>;

  static NavigationEventSystem* getInstance();
  static void reset();

  NavigationDelegate NavigationStartEvent;
  NavigationDelegate NavigationCompleteEvent;
  Engine::Handle<NavigationEventManager> manager;

  void dispatchNavivigationStartEvent(NavigationEventParamsRef param);
  void dispatchNavivigationCompleteEvent(NavigationEventParamsRef param);

 private:
  void checkOrCreateManager();
};

}  // namespace KivUtils::Interface
