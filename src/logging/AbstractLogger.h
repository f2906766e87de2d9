#pragma once
#include <string>
#include <vector>

#include "logging/ExceptionInfo.h"
#include "logging/LogValue.h"

namespace Engine {
class SceneObject;
}

namespace KivUtils::Common::Logging {

using Tags = std::vector<std::string>;

// Base of every logger the front hands messages to. Loggers may be called from any thread.
class AbstractLogger {
 public:
  virtual ~AbstractLogger() = default;

  virtual void LogError(const Tags& tags, const LogValue& message) = 0;
  virtual void LogError(const Tags& tags, const LogValue& message, const Engine::SceneObject* context) = 0;
  virtual void LogException(const Tags& tags, const ExceptionInfo& exception) = 0;
  virtual void LogException(const Tags& tags, const ExceptionInfo& exception, const Engine::SceneObject* context) = 0;
  virtual void LogWarning(const Tags& tags, const LogValue& message) = 0;
  virtual void LogWarning(const Tags& tags, const LogValue& message, const Engine::SceneObject* context) = 0;
  virtual void Log(const Tags& tags, const LogValue& message) = 0;
  virtual void Log(const Tags& tags, const LogValue& message, const Engine::SceneObject* context) = 0;
  virtual bool CanHandle(const Tags& tags, bool isCapture) = 0;
  // "[A][B] message", or the message alone without tags.
  virtual std::string WriteTag(const Tags& tags, const LogValue& message) const;
  virtual void Dispose() {}

  void LogError(const std::string& tag, const LogValue& message) { LogError(Tags{tag}, message); }
  void LogError(const std::string& tag, const LogValue& message, const Engine::SceneObject* context) {
    LogError(Tags{tag}, message, context);
  }
  void LogException(const std::string& tag, const ExceptionInfo& exception) { LogException(Tags{tag}, exception); }
  void LogException(const std::string& tag, const ExceptionInfo& exception, const Engine::SceneObject* context) {
    LogException(Tags{tag}, exception, context);
  }
  void LogWarning(const std::string& tag, const LogValue& message) { LogWarning(Tags{tag}, message); }
  void LogWarning(const std::string& tag, const LogValue& message, const Engine::SceneObject* context) {
    LogWarning(Tags{tag}, message, context);
  }
  void Log(const std::string& tag, const LogValue& message) { Log(Tags{tag}, message); }
  void Log(const std::string& tag, const LogValue& message, const Engine::SceneObject* context) {
    Log(Tags{tag}, message, context);
  }
};

}  // namespace KivUtils::Common::Logging
