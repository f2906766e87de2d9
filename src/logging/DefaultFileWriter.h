#pragma once
#include "logging/LogFileWriter.h"

namespace KivUtils::Common::Logging {

// The general log file "GENERAL_<time>.log" in the persistent data folder; it receives everything.
class DefaultFileWriter : public LogFileWriter {
 public:
  DefaultFileWriter();
  std::optional<std::set<std::string>> HandledTags() const override { return std::nullopt; }
  bool GuardFileCount() const override { return true; }
  int MaxFileCount() const override { return 10; }
  std::string FolderPath() const override { return _FolderPath; }

 private:
  std::string _FolderPath;
};

}  // namespace KivUtils::Common::Logging
