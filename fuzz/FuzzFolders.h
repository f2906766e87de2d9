#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"

namespace KivFuzz {

// The app's folders in a scratch folder (on tmpfs when there is one, so flushes stay cheap),
// removed when the fuzzer exits. The console stays quiet: warnings are expected by the thousand.
inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path root = [] {
    std::error_code ec;
    std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string tmpl = base + "/kiv-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) abort();
    std::filesystem::path p = tmpl;
    Engine::Paths::OverridePersistentData(p / "data");
    Engine::Paths::OverrideDocuments(p / "documents");
    Engine::Paths::OverrideAppData(p / "appdata");
    std::filesystem::create_directories(p / "data");
    Engine::Log::SetConsoleEcho(false);
    atexit([] {
      std::error_code e;
      std::filesystem::remove_all(ScratchFolder(), e);
    });
    return p;
  }();
  return root;
}

// Empties the persistent data folder and forgets the preferences store.
inline void ClearData() {
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(ScratchFolder() / "data", ec)) std::filesystem::remove_all(e.path(), ec);
  Engine::Preferences::Unload();
}

}  // namespace KivFuzz
