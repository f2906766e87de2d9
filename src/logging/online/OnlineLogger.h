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

  void LogError(const Tags& tags, const LogValue& message) override;
  void LogError(const Tags& tags, const LogValue& message, const Engine::SceneObject* context) override;
  void LogException(const Tags& tags, const ExceptionInfo& exception) override;
  void LogException(const Tags& tags, const ExceptionInfo& exception, const Engine::SceneObject* context) override;
  void LogWarning(const Tags& tags, const LogValue& message) override;
  void LogWarning(const Tags& tags, const LogValue& message, const Engine::SceneObject* context) override;
  void Log(const Tags& tags, const LogValue& message) override;
  void Log(const Tags& tags, const LogValue& message, const Engine::SceneObject* context) override;

  using AbstractLogger::Log;
  using AbstractLogger::LogError;
  using AbstractLogger::LogException;
  using AbstractLogger::LogWarning;

 private:
  void Forward(const Tags& tags, const LogValue& message);
};

}  // namespace KivUtils::Common::Logging::Online
