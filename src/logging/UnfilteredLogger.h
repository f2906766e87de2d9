#pragma once
#include "logging/AbstractLogger.h"

namespace KivUtils::Common::Logging {

// A logger that takes every message, captured ones included.
class UnfilteredLogger : public AbstractLogger {
 public:
  bool CanHandle(const Tags&, bool) override { return true; }
};

}  // namespace KivUtils::Common::Logging
