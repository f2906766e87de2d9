#include "logging/DefaultLogger.h"

#include "engine/log/Log.h"
#include "logging/CaptureGuard.h"

namespace KivUtils::Common::Logging {
namespace {

// The platform log has no slot for the object a message refers to; the line stands alone.
void write(Engine::LogLevel level, const std::string& text, const std::string& stack = {}) {
  struct Guard {
    bool saved = CaptureGuard::IgnoreCapture;
    Guard() { CaptureGuard::IgnoreCapture = true; }
    ~Guard() { CaptureGuard::IgnoreCapture = saved; }
  } guard;
  Engine::Log::Write(level, text, stack);
}

}  // namespace

void DefaultLogger::LogError(const Tags& tags, const LogValue& message) { write(Engine::LogLevel::Error, WriteTag(tags, message)); }
void DefaultLogger::LogError(const Tags& tags, const LogValue& message, const Engine::SceneObject*) { LogError(tags, message); }

void DefaultLogger::LogException(const Tags& tags, const ExceptionInfo& exception) {
  // No data dictionary on C++ exceptions: the tags go in front of the exception's line instead.
  std::string text = exception.IsMissing() ? "null" : exception.Type() + ": " + exception.Message();
  write(Engine::LogLevel::Exception, WriteTag(tags, text), exception.Stack());
}
void DefaultLogger::LogException(const Tags& tags, const ExceptionInfo& exception, const Engine::SceneObject*) {
  LogException(tags, exception);
}

void DefaultLogger::LogWarning(const Tags& tags, const LogValue& message) { write(Engine::LogLevel::Warning, WriteTag(tags, message)); }
void DefaultLogger::LogWarning(const Tags& tags, const LogValue& message, const Engine::SceneObject*) { LogWarning(tags, message); }

void DefaultLogger::Log(const Tags& tags, const LogValue& message) { write(Engine::LogLevel::Info, WriteTag(tags, message)); }
void DefaultLogger::Log(const Tags& tags, const LogValue& message, const Engine::SceneObject*) { Log(tags, message); }

}  // namespace KivUtils::Common::Logging
