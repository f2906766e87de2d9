#pragma once
#include <cstdint>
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

  NavigationEventSystem();
  // Counts up with every hub made, so a subscriber can tell a new hub from the one it joined.
  std::uint64_t generation() const { return generation_; }

  NavigationDelegate NavigationStartEvent;
  NavigationDelegate NavigationCompleteEvent;
  Engine::Handle<NavigationEventManager> manager;

  void dispatchNavivigationStartEvent(NavigationEventParamsRef param);
  void dispatchNavivigationCompleteEvent(NavigationEventParamsRef param);

 private:
  void checkOrCreateManager();
  std::uint64_t generation_;
};

}  // namespace KivUtils::Interface
