#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/io/Paths.h"
#include "engine/prefs/Preferences.h"

namespace Engine::Testing {

// A fresh folder under the system temporary folder, removed again at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "kiv-test") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Points the persistent data, documents and application-data folders into a temporary folder
// and starts the preferences store empty; puts everything back at the end.
class TempAppFolders {
 public:
  TempAppFolders() : root_("kiv-app") {
    Paths::OverridePersistentData(root_ / "data");
    Paths::OverrideDocuments(root_ / "documents");
    Paths::OverrideAppData(root_ / "appdata");
    std::filesystem::create_directories(root_ / "data");
    Preferences::Unload();
  }
  ~TempAppFolders() {
    Preferences::Unload();
    Paths::ClearOverrides();
  }
  const std::filesystem::path& Root() const { return root_.Path(); }
  std::filesystem::path Data() const { return root_ / "data"; }
  std::filesystem::path Documents() const { return root_ / "documents"; }

 private:
  TempFolder root_;
};

}  // namespace Engine::Testing
