#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/log/Log.h"
#include "logging/AbstractLogger.h"
#include "logging/DefaultLogger.h"
#include "logging/FileLogger.h"

namespace KivUtils::Common::Logging {

// The tags of a log call: none, one, or several ({"SAVE_FILE", "CRITICAL"}).
class TagList {
 public:
  TagList() = default;
  TagList(const char* tag) : tags_{std::string(tag)} {}
  TagList(std::string tag) : tags_{std::move(tag)} {}
  TagList(Tags tags) : tags_(std::move(tags)) {}
  TagList(std::initializer_list<std::string> tags) : tags_(tags) {}
  const Tags& Get() const { return tags_; }

 private:
  Tags tags_;
};

// The one front all diagnostics go through. It hands each message to every registered logger
// that accepts its tags, and captures the platform log (from any thread) for the loggers that
// take captured messages.
class KIVLogger {
 public:
  static KIVLogger& Instance();
  static void Init();

  static void RegisterLogger(std::shared_ptr<AbstractLogger> logger);
  static void RemoveLogger(const std::shared_ptr<AbstractLogger>& logger);
  template <typename T>
  static void RemoveLogger();

  template <typename T>
  static void RegisterFileWriter();
  template <typename ParamType, typename WriterType>
  static void RegisterFileWriter(const ParamType* param,
                                 const std::function<std::shared_ptr<WriterType>(const ParamType&)>& factoryMethod);
  template <typename T>
  static bool RemoveFileWriter();

  static void LogError(const LogValue& message, const TagList& tags = {});
  static void LogError(const LogValue& message, const Engine::SceneObject* context, const TagList& tags = {});
  static void LogException(const ExceptionInfo& exception, const TagList& tags = {});
  static void LogException(const ExceptionInfo& exception, const Engine::SceneObject* context, const TagList& tags = {});
  static void LogWarning(const LogValue& message, const TagList& tags = {});
  static void LogWarning(const LogValue& message, const Engine::SceneObject* context, const TagList& tags = {});
  static void Log(const LogValue& message, const TagList& tags = {});
  static void Log(const LogValue& message, const Engine::SceneObject* context, const TagList& tags = {});

  // The registered loggers in order (a copy), and the file logger created by Init.
  static std::vector<std::shared_ptr<AbstractLogger>> RegisteredLoggers();
  static std::shared_ptr<Logging::FileLogger> GetFileLogger();

  // Disposes every logger and forgets the front; the next log call starts it again. For the
  // end of the run and for tests.
  static void Shutdown();

  ~KIVLogger();

 private:
  enum class Level { Error, Exception, Warning, Info };
  using LoggerList = std::vector<std::shared_ptr<AbstractLogger>>;

  KIVLogger();
  static KIVLogger* Existing();
  void Dispatch(Level level, const Tags& tags, const LogValue* message, const ExceptionInfo* exception,
                const Engine::SceneObject* context, bool isCapture);
  void Capture(const Engine::LogMessage& message);
  void ReportFailure(const AbstractLogger* logger, const char* what);
  std::shared_ptr<const LoggerList> Snapshot();
  void Register(std::shared_ptr<AbstractLogger> logger);
  void Remove(const std::shared_ptr<AbstractLogger>& logger);

  // Never destroyed at exit: loggers may be called from other static destructors, and the
  // platform log it subscribes to may already be gone by then.
  static KIVLogger* _Instance;
  // Copy-on-write: registration swaps in a new list, so a thread logging meanwhile keeps a
  // consistent one.
  std::shared_ptr<const LoggerList> Loggers;
  std::shared_ptr<Logging::FileLogger> FileLogger;
  std::mutex listMutex_;
  std::mutex reportMutex_;
  std::vector<const AbstractLogger*> reported_;
  Engine::Log::ListenerId captureId_ = 0;
};

template <typename T>
void KIVLogger::RemoveLogger() {
  if constexpr (std::is_same_v<T, DefaultLogger>) Engine::Log::Warning("Removing default logger");
  auto list = Instance().Snapshot();
  for (const auto& l : *list)
    if (std::dynamic_pointer_cast<T>(l)) RemoveLogger(l);
}

template <typename T>
void KIVLogger::RegisterFileWriter() {
  if (!Instance().FileLogger->template RegisterWriter<T>()) Engine::Log::Error("File writer not registered");
}

template <typename ParamType, typename WriterType>
void KIVLogger::RegisterFileWriter(const ParamType* param,
                                   const std::function<std::shared_ptr<WriterType>(const ParamType&)>& factoryMethod) {
  KIVLogger& self = Instance();
  if (!self.FileLogger->template RegisterWriter<ParamType, WriterType>(param, factoryMethod))
    RegisterLogger(self.FileLogger);
}

template <typename T>
bool KIVLogger::RemoveFileWriter() {
  bool removed = Instance().FileLogger->template RemoveWriter<T>();
  if (!removed) Engine::Log::Error("File writer not registered");
  return removed;
}

}  // namespace KivUtils::Common::Logging
