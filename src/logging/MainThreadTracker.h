#pragma once
#include <optional>
#include <thread>

#include "engine/core/Component.h"

namespace KivUtils::Common::Logging {

// Records the thread that runs the frame loop, so code can tell whether it is on it.
class MainThreadTracker : public Engine::Component {
 public:
  static std::optional<std::thread::id> MainThread;
  static bool IsMainThread();

 protected:
  void OnCreate() override;
};

}  // namespace KivUtils::Common::Logging
