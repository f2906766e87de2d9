#pragma once

namespace KivUtils::Common::Logging {

// Set while a logger writes to the platform log itself, so the front does not capture that line
// again. One flag per thread: the same text written by other code on other threads is captured.
struct CaptureGuard {
  static thread_local bool IgnoreCapture;
};

}  // namespace KivUtils::Common::Logging
