#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// The app's folders. Each can be pointed elsewhere (tests, portable runs); otherwise:
//   PersistentData  $XDG_DATA_HOME/<app> (~/.local/share/<app>), created on first use
//   Assets          read-only content: "assets" next to the executable, or above it in the build tree
//   Documents       the user's documents folder (XDG user dirs, else ~/Documents)
//   AppData         per-user application data: $XDG_CONFIG_HOME (~/.config)
class Paths {
 public:
  static std::filesystem::path PersistentData();
  static std::filesystem::path Assets();
  static std::filesystem::path Documents();
  static std::filesystem::path AppData();
  static std::filesystem::path Temporary();

  static void SetAppName(std::string name);  // folder name below the data home; "kiv" by default
  static void OverridePersistentData(std::filesystem::path p);
  static void OverrideAssets(std::filesystem::path p);
  static void OverrideDocuments(std::filesystem::path p);
  static void OverrideAppData(std::filesystem::path p);
  static void ClearOverrides();

  // The executable's folder (from /proc/self/exe).
  static std::filesystem::path ExecutableDir();
  // True when `candidate`, after resolving "..", stays inside `base`.
  static bool IsInside(const std::filesystem::path& base, const std::filesystem::path& candidate);
};

struct SpaceInfo {
  std::uint64_t capacityBytes = 0;
  std::uint64_t freeBytes = 0;       // free for an unprivileged user
  std::uint64_t blockSize = 0;
};

// File-system statistics of the storage that holds path; empty when the path cannot be read.
std::optional<SpaceInfo> FreeSpace(const std::filesystem::path& path);

}  // namespace Engine
