#include "logging/LogFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/io/Paths.h"
#include "engine/log/CallStack.h"
#include "engine/log/Log.h"

namespace KivUtils::Common::Logging {
namespace fs = std::filesystem;
namespace {

std::string now(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &local);
  return buf;
}

bool isBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// A frame of the logging path itself: the front, loggers and writers, and the platform log
// they pass through.
bool isLoggingFrame(const std::string& line) {
  static const std::string own = "KivUtils::Common::Logging::";
  if (line.rfind("at Engine::Log::", 0) == 0) return true;
  auto p = line.find(own);
  if (p == std::string::npos) return false;
  if (p == 3) return true;
  // Template functions carry their return type first; std::function plumbing wraps our lambdas.
  std::string head = line.substr(3, p - 3);
  return head.find('(') == std::string::npos || line.rfind("at std::", 0) == 0;
}

// Debug builds name inlined frames without their namespace ("at operator()", "at stackText"); their
// source file still tells where they belong.
bool inLoggingSource(const std::string& line) {
  const auto in = line.rfind(" in ");
  if (in == std::string::npos) return false;
  const std::string file = line.substr(in + 4);
  return file.find("src/logging/") != std::string::npos || file.find("src/engine/log/") != std::string::npos;
}

std::string stackText() {
  std::vector<std::string> frames = Engine::CallStack::Capture();
  for (auto& frame : frames) {
    auto start = frame.find_first_not_of(" \t");
    frame.erase(0, start == std::string::npos ? frame.size() : start);
  }
  // The logging path sits on top of the stack, with the callable wrappers between its frames:
  // everything up to its outermost frame goes.
  std::size_t first = 0;
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (isLoggingFrame(frames[i]) || inLoggingSource(frames[i])) first = i + 1;
  std::string out;
  for (std::size_t i = first; i < frames.size(); ++i) {
    const std::string& frame = frames[i];
    if (frame.empty() || isLoggingFrame(frame)) continue;
    if (!out.empty()) out += '\n';
    out += frame;
  }
  return out;
}

// "*<base>*.log"
bool matchesPattern(const std::string& name, const std::string& base) {
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".log") != 0) return false;
  return name.substr(0, name.size() - 4).find(base) != std::string::npos;
}

}  // namespace

LogFileWriter::LogFileWriter(std::string baseFileName) : BaseFileName(std::move(baseFileName)) {}

LogFileWriter::~LogFileWriter() { LogFileWriter::Dispose(); }

std::string LogFileWriter::GetDefaultLogFolder() { return Engine::Paths::PersistentData().string(); }

std::string LogFileWriter::FullFilePath() const {
  std::lock_guard lock(_WriteLock);
  return _FullFilePath;
}

void LogFileWriter::CreateFile() {
  CreateWasCalled = true;
  const std::string folder = FolderPath();
  if (BaseFileName.empty() || isBlank(BaseFileName) || folder.empty() || isBlank(folder)) {
    Engine::Log::Warning("BaseFileName or FolderPath is null or empty (" + BaseFileName + ")");
    return;
  }
  const std::string stem = BaseFileName + "_" + now("%d-%m-%Y-%H-%M-%S");
  if (!EnforceFileCountGuard()) {
    Engine::Log::Warning("Failed to enforce file count guard, will not log to file (" + BaseFileName + ")");
    return;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Engine::Log::Warning("Error during file creation (" + BaseFileName + ")");
    return;
  }
  for (int n = 0; n <= 10; ++n) {
    fs::path path = fs::path(folder) / (n == 0 ? stem + ".log" : stem + "_" + std::to_string(n) + ".log");
    // O_EXCL: a name taken meanwhile (another instance starting) is skipped, never shared.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      std::lock_guard lock(_WriteLock);
      Writer = fd;
      _FullFilePath = path.string();
      IsUsable = true;
      return;
    }
    if (errno != EEXIST) {
      Engine::Log::Warning("Error during file creation (" + BaseFileName + ")");
      return;
    }
  }
  Engine::Log::Warning("Failed to find available file name (" + BaseFileName + ")");
}

bool LogFileWriter::EnforceFileCountGuard() {
  if (!GuardFileCount()) return true;
  std::error_code ec;
  const fs::path folder = FolderPath();
  if (!fs::is_directory(folder, ec)) return true;
  try {
    struct Entry {
      fs::path path;
      fs::file_time_type time;
    };
    std::vector<Entry> files;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (!e.is_regular_file()) continue;
      if (matchesPattern(e.path().filename().string(), BaseFileName)) files.push_back({e.path(), e.last_write_time()});
    }
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
      return a.time != b.time ? a.time < b.time : a.path.filename() < b.path.filename();
    });
    const auto max = static_cast<std::size_t>(std::max(MaxFileCount(), 1));
    if (files.size() < max) return true;
    std::size_t remove = files.size() - max + 1;
    for (std::size_t i = 0; i < remove; ++i) {
      if (!fs::remove(files[i].path, ec) || ec) return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string LogFileWriter::WriteTag(const Tags& tags, const LogValue& message) const {
  if (tags.empty()) return message.Text();
  std::string line;
  for (const auto& t : tags) {
    std::string upper = t;
    // ASCII only: the same result whatever the locale.
    for (auto& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    line += "[" + upper + "]";
  }
  return line + " " + message.Text();
}

void LogFileWriter::Write(const Tags& tags, const LogValue& message) { Write(WriteTag(tags, message)); }

void LogFileWriter::Write(const std::string& text) {
  if (!CreateWasCalled) {
    Engine::Log::Error("CreateFile should be called before Write (" + BaseFileName + ")");
    return;
  }
  if (!IsUsable) return;
  const std::string entry = "[" + now("%H-%M-%S") + "]" + text + "\n" + stackText() + "\n" + "\n";
  std::string error;
  {
    std::lock_guard lock(_WriteLock);
    if (!IsUsable || Writer < 0) return;
    const char* p = entry.data();
    std::size_t left = entry.size();
    while (left > 0) {
      ssize_t n = ::write(Writer, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = std::strerror(n < 0 ? errno : EIO);
        IsUsable = false;
        break;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  // Outside the lock: the warning comes back through the front, and this writer is off now.
  if (!error.empty()) Engine::Log::Warning("Error during file writing (" + BaseFileName + ") - " + error + " - " + text);
}

void LogFileWriter::Dispose() {
  std::lock_guard lock(_WriteLock);
  if (IsDisposed.exchange(true)) return;
  IsUsable = false;
  if (Writer >= 0) {
    ::fsync(Writer);
    ::close(Writer);
    Writer = -1;
  }
}

}  // namespace KivUtils::Common::Logging
