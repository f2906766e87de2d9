#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"
#include "logging/AbstractLogger.h"
#include "logging/ExceptionInfo.h"
#include "logging/online/OnlineLoggerCrypto.h"

namespace KivUtils::Common::Logging::Online {

// The hidden, persistent half of the online logger: identifies the installation, asks the
// publisher's site once per run whether to upload, and then once a second uploads the queued
// records in one encrypted, signed request.
class InternalOnlineLogger : public Engine::Component {
 public:
  enum class LogLevel { EMERGENCY = 0, ALERT = 1, CRITICAL = 2, ERROR = 3, WARNING = 4, NOTICE = 5, INFO = 6, DEBUG = 7 };

  struct LogData {
    std::string uuid;
    std::string productID;
    std::string message;
    std::vector<std::string> tags;
    LogLevel level = LogLevel::INFO;
    std::string stackTrace;
    std::int32_t PID = 0;
    std::int32_t timestamp = 0;
    std::string NOnce;
    static constexpr const char* Version = "1.0.0";
  };
  struct LogDataContainer {
    std::vector<LogData> logs;
  };

  std::string UUID;
  std::string ProductID;
  std::vector<LogData> Unsent;
  std::mutex UnsentLock;
  std::atomic<bool> IsQuitting{false};
  std::atomic<bool> CanSend{false};
  OnlineLoggerCrypto Crypto;

  static void Init();
  static InternalOnlineLogger* Instance();

  static void Log(const std::string& message, const Tags& tags = {}, LogLevel level = LogLevel::INFO,
                  const std::string& stackTrace = "");
  static void LogException(const ExceptionInfo& ex, const Tags& tags = {}, LogLevel level = LogLevel::ERROR);

  // Queues one record; any thread.
  void WriteLog(const std::string& message, const Tags& tags, LogLevel level, const std::string& stackTrace);
  static std::string GetFilteredStackTrace(int linesToIgnore = 3);
  // GetFilteredStackTrace's rule applied to a given stack text.
  static std::string FilterStackTrace(const std::string& stack, int linesToIgnore);

  // The JSON form of an upload: {"logs":[{"uuid":..., ..., "NOnce":...}]}.
  static std::string Serialise(const LogDataContainer& container);
  // The request body: percent-encoded Base64 cipher text, ";", the signature.
  static std::string BuildUploadBody(const LogDataContainer& container, const OnlineLoggerCrypto& crypto,
                                     const std::string& signatureSecret);

  // The running instance's routines finished their last step (tests).
  bool IsIdle() const { return idle_; }
  static void ResetForTests();

 protected:
  void OnCreate() override;
  void OnDestroyed() override;

 private:
  Engine::Routine CheckEnabled();
  Engine::Routine UploadCycle();
  Engine::Routine Upload();

  std::string secret_;
  bool idle_ = false;
  static Engine::Handle<InternalOnlineLogger> _Instance;
  static Engine::Handle<Engine::SceneObject> Host;
};

}  // namespace KivUtils::Common::Logging::Online
