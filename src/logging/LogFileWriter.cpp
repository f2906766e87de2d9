#include "logging/LogFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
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

// When a log file was started, from its own name: year, month, day, hour, minute, second, then
// the number of a second file in the same second (0 for none).
using Started = std::array<int, 7>;

Started startedNow() {
  std::time_t t = std::time(nullptr);
  std::tm l{};
  localtime_r(&t, &l);
  return {l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec, 0};
}

bool digitsAt(const std::string& s, std::size_t at, std::size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// Exactly "<base>_dd-MM-yyyy-HH-mm-ss.log" or "<base>_dd-MM-yyyy-HH-mm-ss_<n>.log", as CreateFile
// names them; anything else in the folder is not ours.
std::optional<Started> parseLogName(const std::string& name, const std::string& base) {
  if (name.size() < base.size() + 1 + 19 + 4 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '_' ||
      !name.ends_with(".log"))
    return std::nullopt;
  const std::size_t at = base.size() + 1;
  int d = 0, mo = 0, y = 0, h = 0, mi = 0, sec = 0;
  if (!digitsAt(name, at, 2, d) || name[at + 2] != '-' || !digitsAt(name, at + 3, 2, mo) || name[at + 5] != '-' ||
      !digitsAt(name, at + 6, 4, y) || name[at + 10] != '-' || !digitsAt(name, at + 11, 2, h) || name[at + 13] != '-' ||
      !digitsAt(name, at + 14, 2, mi) || name[at + 16] != '-' || !digitsAt(name, at + 17, 2, sec))
    return std::nullopt;
  if (d < 1 || d > 31 || mo < 1 || mo > 12 || h > 23 || mi > 59 || sec > 60) return std::nullopt;
  const std::string rest = name.substr(at + 19, name.size() - 4 - (at + 19));
  int n = 0;
  if (!rest.empty()) {
    // "_<n>", n from 1, no leading zero
    if (rest.size() < 2 || rest.size() > 5 || rest[0] != '_' || rest[1] == '0' || !digitsAt(rest, 1, rest.size() - 1, n))
      return std::nullopt;
  }
  return Started{y, mo, d, h, mi, sec, n};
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
      _Written = 0;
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
      Started started;
      bool fromAhead;  // named after now: written before the clock was set back
    };
    const Started now = startedNow();
    std::vector<Entry> files;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (!e.is_regular_file()) continue;
      if (auto started = parseLogName(e.path().filename().string(), BaseFileName))
        files.push_back({e.path(), *started, *started > now});
    }
    // Oldest first by the names' own dates, not by file times (a copy or a restore changes those).
    // After the clock went back, the files named ahead of now are older than any named since.
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
      if (a.fromAhead != b.fromAhead) return a.fromAhead;
      return a.started < b.started;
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
  std::string entry = "[" + now("%H-%M-%S") + "]" + text + "\n" + stackText() + "\n" + "\n";
  std::string error;
  bool full = false;
  {
    std::lock_guard lock(_WriteLock);
    if (!IsUsable || Writer < 0) return;
    if (_Written + entry.size() > MaxFileBytes()) {
      // The last entry of this file says why the file ends; the next run starts a new one.
      entry = "[" + now("%H-%M-%S") + "][WARNING] Log file size limit of " + std::to_string(MaxFileBytes()) +
              " bytes reached, later entries of this run are not written (" + BaseFileName + ")\n\n";
      IsUsable = false;
      full = true;
    }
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
      _Written += static_cast<std::uintmax_t>(n);
    }
  }
  if (full && error.empty()) {
    Engine::Log::Warning("Log file size limit reached, later entries are not written to " + _FullFilePath);
    return;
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
