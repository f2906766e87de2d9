/*
 * Passes log entries on to InternalOnlineLogger once a static flag says it has been initialized.
 * InitializeInternalLogger has to run before a logger is constructed: otherwise the constructor's
 * CheckinInit call empties HandledTags, and later initialization does not refill them. Entries
 * that come too early or hold a missing message are dropped silently.
 */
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

void OnlineLogger::Write(const LogEntry& e) {
  // The kind decides which pointer is read: e.exception for exceptions, e.message for the rest.
  if (e.kind != LogKind::Exception) {
    Forward(e.tags, *e.message);
    return;
  }
  if (!CheckinInit(true) || e.exception->IsMissing()) return;
  InternalOnlineLogger::LogException(*e.exception, e.tags);
}

}  // namespace KivUtils::Common::Logging::Online
