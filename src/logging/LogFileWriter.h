#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "logging/AbstractLogger.h"

namespace KivUtils::Common::Logging {

// One log file per run: "<BaseFileName>_dd-MM-yyyy-HH-mm-ss.log" (or "..._n.log") in FolderPath, at
// most MaxFileCount of its kind and MaxFileBytes each. Every entry is one append, so entries of
// threads never interleave.
class LogFileWriter {
 public:
  explicit LogFileWriter(std::string baseFileName);
  virtual ~LogFileWriter();
  LogFileWriter(const LogFileWriter&) = delete;
  LogFileWriter& operator=(const LogFileWriter&) = delete;

  // Tags this writer is registered for; none for the general writer.
  virtual std::optional<std::set<std::string>> HandledTags() const = 0;
  virtual bool GuardFileCount() const = 0;
  virtual int MaxFileCount() const = 0;
  virtual std::string FolderPath() const = 0;
  // A file that reaches this size takes no more entries: one closing line says so.
  virtual std::uintmax_t MaxFileBytes() const { return kDefaultMaxFileBytes; }
  static constexpr std::uintmax_t kDefaultMaxFileBytes = 4u << 20;

  void CreateFile();
  bool EnforceFileCountGuard();
  void Write(const std::string& text);
  virtual void Write(const Tags& tags, const LogValue& message);
  // Tags upper-cased: "[ERROR][SAVE_FILE] message".
  virtual std::string WriteTag(const Tags& tags, const LogValue& message) const;
  virtual void Dispose();

  std::string FullFilePath() const;
  static std::string GetDefaultLogFolder();

  const std::string BaseFileName;
  std::atomic<bool> IsUsable{false};
  std::atomic<bool> CreateWasCalled{false};
  std::atomic<bool> IsDisposed{false};

 protected:
  int Writer = -1;  // the open file, append-only; each entry is a single write
  std::string _FullFilePath;
  std::uintmax_t _Written = 0;
  mutable std::mutex _WriteLock;
};

}  // namespace KivUtils::Common::Logging
