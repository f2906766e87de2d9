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

void DefaultLogger::Write(const LogEntry& e) {
  switch (e.kind) {
    case LogKind::Exception: {
      // No data dictionary on C++ exceptions: the tags go in front of the exception's line instead.
      std::string text = e.exception->IsMissing() ? "null" : e.exception->Type() + ": " + e.exception->Message();
      write(Engine::LogLevel::Exception, WriteTag(e.tags, text), e.exception->Stack());
      break;
    }
    case LogKind::Error: write(Engine::LogLevel::Error, WriteTag(e.tags, *e.message)); break;
    case LogKind::Warning: write(Engine::LogLevel::Warning, WriteTag(e.tags, *e.message)); break;
    case LogKind::Info: write(Engine::LogLevel::Info, WriteTag(e.tags, *e.message)); break;
  }
}

}  // namespace KivUtils::Common::Logging
