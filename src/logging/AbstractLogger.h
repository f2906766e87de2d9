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

enum class LogKind { Error, Exception, Warning, Info };

// One message as a logger receives it: a text, or for LogKind::Exception an exception.
struct LogEntry {
  LogKind kind;
  const Tags& tags;
  const LogValue* message = nullptr;
  const ExceptionInfo* exception = nullptr;
  const Engine::SceneObject* context = nullptr;
};

// Base of every logger the front hands messages to. Loggers may be called from any thread. A
// logger implements one Write; the level names are plain wrappers around it.
class AbstractLogger {
 public:
  virtual ~AbstractLogger() = default;

  void LogError(const Tags& tags, const LogValue& message, const Engine::SceneObject* context = nullptr) {
    Write({LogKind::Error, tags, &message, nullptr, context});
  }
  void LogException(const Tags& tags, const ExceptionInfo& exception, const Engine::SceneObject* context = nullptr) {
    Write({LogKind::Exception, tags, nullptr, &exception, context});
  }
  void LogWarning(const Tags& tags, const LogValue& message, const Engine::SceneObject* context = nullptr) {
    Write({LogKind::Warning, tags, &message, nullptr, context});
  }
  void Log(const Tags& tags, const LogValue& message, const Engine::SceneObject* context = nullptr) {
    Write({LogKind::Info, tags, &message, nullptr, context});
  }
  virtual bool CanHandle(const Tags& tags, bool isCapture) = 0;
  // "[A][B] message", or the message alone without tags.
  virtual std::string WriteTag(const Tags& tags, const LogValue& message) const;
  virtual void Dispose() {}

  void LogError(const std::string& tag, const LogValue& message, const Engine::SceneObject* context = nullptr) {
    LogError(Tags{tag}, message, context);
  }
  void LogException(const std::string& tag, const ExceptionInfo& exception,
                    const Engine::SceneObject* context = nullptr) {
    LogException(Tags{tag}, exception, context);
  }
  void LogWarning(const std::string& tag, const LogValue& message, const Engine::SceneObject* context = nullptr) {
    LogWarning(Tags{tag}, message, context);
  }
  void Log(const std::string& tag, const LogValue& message, const Engine::SceneObject* context = nullptr) {
    Log(Tags{tag}, message, context);
  }

 protected:
  virtual void Write(const LogEntry& entry) = 0;
};

}  // namespace KivUtils::Common::Logging
