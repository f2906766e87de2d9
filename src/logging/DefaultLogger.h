#pragma once
#include "logging/AbstractLogger.h"

namespace KivUtils::Common::Logging {

// Writes direct messages to the platform log; captured ones already are there.
class DefaultLogger : public AbstractLogger {
 public:
  void LogError(const Tags& tags, const LogValue& message) override;
  void LogError(const Tags& tags, const LogValue& message, const Engine::SceneObject* context) override;
  void LogException(const Tags& tags, const ExceptionInfo& exception) override;
  void LogException(const Tags& tags, const ExceptionInfo& exception, const Engine::SceneObject* context) override;
  void LogWarning(const Tags& tags, const LogValue& message) override;
  void LogWarning(const Tags& tags, const LogValue& message, const Engine::SceneObject* context) override;
  void Log(const Tags& tags, const LogValue& message) override;
  void Log(const Tags& tags, const LogValue& message, const Engine::SceneObject* context) override;
  bool CanHandle(const Tags&, bool isCapture) override { return !isCapture; }
  using AbstractLogger::Log;
  using AbstractLogger::LogError;
  using AbstractLogger::LogException;
  using AbstractLogger::LogWarning;
};

}  // namespace KivUtils::Common::Logging
