/*
 * Hands each log message to the registered loggers. The static log calls go through Instance(),
 * which creates the singleton on first use, while lines written to the platform log come in
 * through Capture; both paths end in Dispatch. The logger list is replaced whole on every change,
 * so Dispatch can walk a snapshot without holding a lock. After Shutdown the next static log call
 * builds a fresh instance.
 */
#include "logging/KIVLogger.h"

#include <algorithm>
#include <cstdio>

#include "logging/CaptureGuard.h"
#include "engine/scene/Loop.h"

namespace KivUtils::Common::Logging {
namespace {
// Recursive, because a log call made on the same thread while Init builds the loggers re-enters
// Instance() and Init.
std::recursive_mutex& instanceMutex() {
  static auto* m = new std::recursive_mutex();  // outlives every static destructor
  return *m;
}
}  // namespace

KIVLogger* KIVLogger::_Instance = nullptr;

// Starts with an empty list, not a null pointer, because a line may be captured before the first
// Register.
KIVLogger::KIVLogger() : Loggers(std::make_shared<const LoggerList>()) {
  captureId_ = Engine::Log::Subscribe([this](const Engine::LogMessage& m) { Capture(m); });
}

KIVLogger::~KIVLogger() { Engine::Log::Unsubscribe(captureId_); }

KIVLogger* KIVLogger::Existing() {
  std::lock_guard lock(instanceMutex());
  return _Instance;
}

KIVLogger& KIVLogger::Instance() {
  Init();
  return *Existing();
}

void KIVLogger::Init() {
  std::lock_guard lock(instanceMutex());
  if (_Instance) return;
  // Set before the loggers are built, so that a nested Init on this thread finds the instance and
  // returns.
  _Instance = new KIVLogger();
  _Instance->FileLogger = std::make_shared<Logging::FileLogger>();
  _Instance->Register(std::make_shared<DefaultLogger>());
  _Instance->Register(_Instance->FileLogger);
}

namespace {
// Starts clean at every reset of the frame loop (each test, the end of a run).
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { KIVLogger::Shutdown(); }), true);
}  // namespace

void KIVLogger::Shutdown() {
  std::unique_ptr<KIVLogger> old;
  {
    std::lock_guard lock(instanceMutex());
    old.reset(_Instance);
    _Instance = nullptr;
  }
  if (!old) return;
  // Unsubscribing comes before Dispose, so that lines logged while the loggers close are no longer
  // captured for this instance.
  Engine::Log::Unsubscribe(old->captureId_);
  for (const auto& l : *old->Snapshot()) l->Dispose();
}

std::shared_ptr<const KIVLogger::LoggerList> KIVLogger::Snapshot() {
  std::lock_guard lock(listMutex_);
  return Loggers;
}

void KIVLogger::Register(std::shared_ptr<AbstractLogger> logger) {
  {
    std::lock_guard lock(listMutex_);
    if (std::find(Loggers->begin(), Loggers->end(), logger) == Loggers->end()) {
      // Copy, change, then swap: a Dispatch under way keeps its old snapshot, so a logger may
      // register another while handling a message.
      auto next = std::make_shared<LoggerList>(*Loggers);
      next->push_back(std::move(logger));
      Loggers = std::move(next);
      return;
    }
  }
  // Logged only after listMutex_ is released, since the platform log comes back through Capture
  // and Dispatch to Snapshot, which locks it.
  Engine::Log::Error("Logger already registered");
}

void KIVLogger::Remove(const std::shared_ptr<AbstractLogger>& logger) {
  bool found = false;
  {
    std::lock_guard lock(listMutex_);
    auto it = std::find(Loggers->begin(), Loggers->end(), logger);
    if (it != Loggers->end()) {
      auto next = std::make_shared<LoggerList>(*Loggers);
      // The iterator belongs to the old list; its offset finds the same logger in the copy. A
      // message already being dispatched may still reach the removed logger.
      next->erase(next->begin() + (it - Loggers->begin()));
      Loggers = std::move(next);
      found = true;
    }
  }
  if (!found) Engine::Log::Warning("Logger not registered");
}

void KIVLogger::RegisterLogger(std::shared_ptr<AbstractLogger> logger) {
  if (!logger) throw std::invalid_argument("logger");
  Instance().Register(std::move(logger));
}

void KIVLogger::RemoveLogger(const std::shared_ptr<AbstractLogger>& logger) {
  if (!logger) throw std::invalid_argument("logger");
  // A warning only, given for subclasses of DefaultLogger too; the removal still goes ahead.
  if (std::dynamic_pointer_cast<DefaultLogger>(logger)) Engine::Log::Warning("Removing default logger");
  Instance().Remove(logger);
}

std::vector<std::shared_ptr<AbstractLogger>> KIVLogger::RegisteredLoggers() { return *Instance().Snapshot(); }

std::shared_ptr<FileLogger> KIVLogger::GetFileLogger() { return Instance().FileLogger; }

// Prints one line for each failing logger, not one for each message; reported_ remembers them by
// address.
void KIVLogger::ReportFailure(const AbstractLogger* logger, const char* what) {
  std::lock_guard lock(reportMutex_);
  if (std::find(reported_.begin(), reported_.end(), logger) != reported_.end()) return;
  reported_.push_back(logger);
  // Straight to standard error: the platform log would hand it back to the failing logger.
  std::fprintf(stderr, "KIVLogger: a logger failed and was skipped: %s\n", what);
}

// Level::Exception needs exception to be set, the other levels need message.
void KIVLogger::Dispatch(Level level, const Tags& tags, const LogValue* message, const ExceptionInfo* exception,
                         const Engine::SceneObject* context, bool isCapture) {
  auto list = Snapshot();
  for (const auto& logger : *list) {
    // A failing logger must not fail the log call nor keep the message from the others.
    try {
      if (!logger->CanHandle(tags, isCapture)) continue;
      switch (level) {
        case Level::Error:
          logger->LogError(tags, *message, context);
          break;
        case Level::Exception:
          logger->LogException(tags, *exception, context);
          break;
        case Level::Warning:
          logger->LogWarning(tags, *message, context);
          break;
        case Level::Info:
          logger->Log(tags, *message, context);
          break;
      }
    } catch (const std::exception& e) {
      ReportFailure(logger.get(), e.what());
    } catch (...) {
      ReportFailure(logger.get(), "unknown error");
    }
  }
}

void KIVLogger::Capture(const Engine::LogMessage& m) {
  // DefaultLogger sets this flag around its own platform write; without the check a direct message
  // would reach FileLogger twice, once directly and once captured.
  if (CaptureGuard::IgnoreCapture) return;
  LogValue text(m.text);
  switch (m.level) {
    case Engine::LogLevel::Error: Dispatch(Level::Error, {"ERROR"}, &text, nullptr, nullptr, true); break;
    // A captured exception is only text by now, so it travels as an error; FileLogger then files
    // it under the tags ERROR and EXCEPTION.
    case Engine::LogLevel::Exception: Dispatch(Level::Error, {"EXCEPTION"}, &text, nullptr, nullptr, true); break;
    case Engine::LogLevel::Warning: Dispatch(Level::Warning, {"WARNING"}, &text, nullptr, nullptr, true); break;
    // Without tags, captured info lines are turned down by FilteredLogger::CanHandle.
    case Engine::LogLevel::Info: Dispatch(Level::Info, {}, &text, nullptr, nullptr, true); break;
    default: throw std::out_of_range("log type");
  }
}

void KIVLogger::LogError(const LogValue& message, const TagList& tags) {
  Instance().Dispatch(Level::Error, tags.Get(), &message, nullptr, nullptr, false);
}
void KIVLogger::LogError(const LogValue& message, const Engine::SceneObject* context, const TagList& tags) {
  Instance().Dispatch(Level::Error, tags.Get(), &message, nullptr, context, false);
}
void KIVLogger::LogException(const ExceptionInfo& exception, const TagList& tags) {
  Instance().Dispatch(Level::Exception, tags.Get(), nullptr, &exception, nullptr, false);
}
void KIVLogger::LogException(const ExceptionInfo& exception, const Engine::SceneObject* context, const TagList& tags) {
  Instance().Dispatch(Level::Exception, tags.Get(), nullptr, &exception, context, false);
}
void KIVLogger::LogWarning(const LogValue& message, const TagList& tags) {
  Instance().Dispatch(Level::Warning, tags.Get(), &message, nullptr, nullptr, false);
}
void KIVLogger::LogWarning(const LogValue& message, const Engine::SceneObject* context, const TagList& tags) {
  Instance().Dispatch(Level::Warning, tags.Get(), &message, nullptr, context, false);
}
void KIVLogger::Log(const LogValue& message, const TagList& tags) {
  Instance().Dispatch(Level::Info, tags.Get(), &message, nullptr, nullptr, false);
}
// The context is only passed along: DefaultLogger and FileLogger do not read it in their Write.
void KIVLogger::Log(const LogValue& message, const Engine::SceneObject* context, const TagList& tags) {
  Instance().Dispatch(Level::Info, tags.Get(), &message, nullptr, context, false);
}

}  // namespace KivUtils::Common::Logging
