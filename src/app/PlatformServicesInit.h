#pragma once
#include "engine/core/Component.h"
#include "engine/events/Event.h"

// Starts the platform's online services and reports, once, whether they came up.
class PlatformServicesInit : public Engine::Component {
 public:
  Engine::Event<bool> PlatformServicesInitComplete;
  bool dispatched = false;

 protected:
  void OnStart() override;
  void OnFrame() override;
};
