#pragma once
#include "logging/AbstractLogger.h"

namespace KivUtils::Common::Logging {

// A logger that takes only messages carrying at least one of its tags (exact, case-sensitive).
class FilteredLogger : public AbstractLogger {
 public:
  explicit FilteredLogger(Tags handledTags);
  bool CanHandle(const Tags& tags, bool isCapture) override;

  Tags HandledTags;
};

}  // namespace KivUtils::Common::Logging
