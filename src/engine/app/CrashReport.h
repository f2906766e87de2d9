#pragma once
#include <string>

namespace Engine {

// Crash-report metadata: key/value pairs kept in "crash_metadata.json" in the persistent data
// folder, so a crash handler (or the next start) can put them into its report.
class CrashReport {
 public:
  static void SetMetadata(const std::string& key, const std::string& value);
  static std::string GetMetadata(const std::string& key);
};

}  // namespace Engine
