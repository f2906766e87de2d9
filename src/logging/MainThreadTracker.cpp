/*
 * Remembers the thread on which the first tracker component was created and compares callers
 * against it; the value is static, so it outlives that component.
 */
#include "logging/MainThreadTracker.h"

#include "engine/scene/ComponentRegistry.h"
#include "logging/KIVLogger.h"

namespace KivUtils::Common::Logging {

KIV_COMPONENT(MainThreadTracker);

std::optional<std::thread::id> MainThreadTracker::MainThread;

void MainThreadTracker::OnCreate() {
  auto current = std::this_thread::get_id();
  if (!MainThread) {
    MainThread = current;
  } else if (*MainThread == current) {
    KIVLogger::Log("MainThreadTracker was added more than once; harmless, but one is enough");
  } else {
    KIVLogger::LogError("MainThreadTracker was created on a different thread than the one first registered");
  }
}

bool MainThreadTracker::IsMainThread() {
  // Before a tracker has been created there is nothing to compare with, so callers on any thread
  // get true.
  if (!MainThread) {
    KIVLogger::LogWarning("MainThreadTracker must be added to a scene object at least once");
    return true;
  }
  return *MainThread == std::this_thread::get_id();
}

}  // namespace KivUtils::Common::Logging
