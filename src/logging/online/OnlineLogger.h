#pragma once
#include "logging/FilteredLogger.h"

namespace KivUtils::Common::Logging::Online {

// The front's side of the online channel: takes the messages tagged "SAVE_FILE" and hands them to
// the internal logger (which accepts them and does nothing).
class OnlineLogger : public FilteredLogger {
 public:
  static inline bool InternalLoggerInitialized = false;
  static void InitializeInternalLogger();

  OnlineLogger();
  bool CheckinInit(bool silent = true);

 protected:
  void Write(const LogEntry& entry) override;

 private:
  void Forward(const Tags& tags, const LogValue& message);
};

}  // namespace KivUtils::Common::Logging::Online
