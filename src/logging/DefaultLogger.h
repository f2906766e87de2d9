#pragma once
#include "logging/AbstractLogger.h"

namespace KivUtils::Common::Logging {

// Writes direct messages to the platform log; captured ones already are there.
class DefaultLogger : public AbstractLogger {
 public:
  bool CanHandle(const Tags&, bool isCapture) override { return !isCapture; }

 protected:
  void Write(const LogEntry& entry) override;
};

}  // namespace KivUtils::Common::Logging
