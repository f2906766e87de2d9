#pragma once
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Interface {

// Readiness of the current scene: the loading screen keeps the screen covered until the monitor
// reports the scene ready, by code (InitDone) or after a fixed delay, or until it times out.
class SceneInitMonitor : public Engine::Component {
 public:
  bool _IsInitDone = false;
  float FixedDelay = 0;
  float Timeout = 0;
  Engine::Event<> TimedOut;

  static SceneInitMonitor* Instance();
  static void SetInstance(SceneInitMonitor* monitor);

  bool IsInitDone() const { return _IsInitDone; }
  void SetIsInitDone(bool done) { _IsInitDone = done; }
  void InitDone() { _IsInitDone = true; }
  void SetTimeout(float timeout);
  Engine::Routine WaitForInitDone(float timeout);

  static void Describe(Engine::Fields<SceneInitMonitor>& f) {
    f("_IsInitDone", &SceneInitMonitor::_IsInitDone)("FixedDelay", &SceneInitMonitor::FixedDelay)(
        "Timeout", &SceneInitMonitor::Timeout);
  }

 protected:
  void OnCreate() override;
  void OnDestroyed() override;
};

}  // namespace KivUtils::Interface
