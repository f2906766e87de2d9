#include "logging/online/OnlineLogger.h"

#include "engine/log/Log.h"
#include "logging/CommonTags.h"
#include "logging/online/InternalOnlineLogger.h"

namespace KivUtils::Common::Logging::Online {

void OnlineLogger::InitializeInternalLogger() {
  if (InternalLoggerInitialized) {
    Engine::Log::Warning("Internal logger already initialized");
    return;
  }
  InternalLoggerInitialized = true;
  InternalOnlineLogger::Init();
}

OnlineLogger::OnlineLogger() : FilteredLogger(Tags{CommonTags::FILE_TAG}) { CheckinInit(false); }

bool OnlineLogger::CheckinInit(bool silent) {
  if (InternalLoggerInitialized) return true;
  if (!silent) Engine::Log::Error("InternalLogger not initialized, call OnlineLogger.InitializeInternalLogger() first");
  HandledTags.clear();
  return false;
}

void OnlineLogger::Forward(const Tags& tags, const LogValue& message) {
  if (!CheckinInit(true) || message.IsMissing()) return;
  InternalOnlineLogger::Log(message.Text(), tags);
}

void OnlineLogger::LogError(const Tags& tags, const LogValue& message) { Forward(tags, message); }
void OnlineLogger::LogError(const Tags& tags, const LogValue& message, const Engine::SceneObject*) { Forward(tags, message); }
void OnlineLogger::LogWarning(const Tags& tags, const LogValue& message) { Forward(tags, message); }
void OnlineLogger::LogWarning(const Tags& tags, const LogValue& message, const Engine::SceneObject*) { Forward(tags, message); }
void OnlineLogger::Log(const Tags& tags, const LogValue& message) { Forward(tags, message); }
void OnlineLogger::Log(const Tags& tags, const LogValue& message, const Engine::SceneObject*) { Forward(tags, message); }

void OnlineLogger::LogException(const Tags& tags, const ExceptionInfo& exception) {
  if (!CheckinInit(true) || exception.IsMissing()) return;
  InternalOnlineLogger::LogException(exception, tags);
}
void OnlineLogger::LogException(const Tags& tags, const ExceptionInfo& exception, const Engine::SceneObject*) {
  LogException(tags, exception);
}

}  // namespace KivUtils::Common::Logging::Online
