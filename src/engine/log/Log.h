#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class LogLevel { Info, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);

// One message of the platform log, handed to every listener on the thread that wrote it.
struct LogMessage {
  LogLevel level = LogLevel::Info;
  std::string text;
  std::string stackTrace;  // filled for errors and exceptions when known
  std::uint64_t threadId = 0;
  bool mainThread = false;
};

// The platform log: any thread may write; listeners are called synchronously, serialised by a lock.
class Log {
 public:
  using Listener = std::function<void(const LogMessage&)>;
  using ListenerId = std::uint64_t;

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Exception(std::string_view text, std::string_view stackTrace = {});
  static void Write(LogLevel level, std::string_view text, std::string_view stackTrace = {});

  static ListenerId Subscribe(Listener listener);
  static void Unsubscribe(ListenerId id);

  // Console echo (stderr); on by default, tests may silence it.
  static void SetConsoleEcho(bool on);

  // The thread that runs the frame loop; set once at start.
  static void MarkMainThread();
  static bool IsMainThread();
};

}  // namespace Engine
