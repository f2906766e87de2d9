/*
 * Works out where the app's folders lie, tests whether one path stays inside another, and measures
 * free disk space. Overrides, the app name and the located assets folder share one State behind a
 * mutex; a folder getter takes an override first and otherwise falls back to environment
 * variables, the desktop's settings or a search near the executable. The helpers in the unnamed
 * namespace run while that mutex is held, so they must not call a Paths method that locks it.
 */
#include "engine/io/Paths.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>

namespace Engine {
namespace fs = std::filesystem;
namespace {

struct State {
  std::mutex mutex;
  std::string appName = "kiv";
  std::optional<fs::path> data, assets, documents, appData;
};
State& st() {
  static State s;
  return s;
}

fs::path home() {
  const char* h = std::getenv("HOME");
  return h && *h ? fs::path(h) : fs::temp_directory_path();
}

// The base-directory rules: a variable that is unset, empty or relative is ignored.
fs::path envOr(const char* var, const fs::path& fallback) {
  const char* v = std::getenv(var);
  if (!v || !*v) return fallback;
  fs::path p(v);
  return p.is_absolute() ? p : fallback;
}

// XDG_DOCUMENTS_DIR from ~/.config/user-dirs.dirs, if the desktop wrote one.
std::optional<fs::path> userDirsDocuments() {
  // A missing file leaves the stream failed, so the loop below never runs and the result is empty.
  std::ifstream in(envOr("XDG_CONFIG_HOME", home() / ".config") / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    const std::string h = "$HOME";
    // With HOME=/home/u, the line XDG_DOCUMENTS_DIR="$HOME/Docs" has lost its quotes by now and
    // becomes /home/u/Docs. A value that is still not absolute is passed over and the search goes
    // on to later lines.
    if (v.rfind(h, 0) == 0) v = home().string() + v.substr(h.size());
    if (!v.empty() && fs::path(v).is_absolute()) return fs::path(v);
  }
  return std::nullopt;
}

fs::path findAssets() {
  fs::path dir = Paths::ExecutableDir();
  // Looks in the executable's own folder and then in up to five parents. The root is its own
  // parent, which ends the climb early.
  for (int i = 0; i < 6 && !dir.empty(); ++i) {
    std::error_code ec;
    if (fs::is_directory(dir / "assets", ec)) return dir / "assets";
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
#ifdef KIV_BUILD_ASSETS_DIR
  return fs::path(KIV_BUILD_ASSETS_DIR);
#else
  return Paths::ExecutableDir() / "assets";
#endif
}

}  // namespace

fs::path Paths::ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

fs::path Paths::PersistentData() {
  State& s = st();
  std::lock_guard lock(s.mutex);
  // The app name is added only to the looked-up data home; an override is used exactly as given.
  fs::path p = s.data ? *s.data : envOr("XDG_DATA_HOME", home() / ".local" / "share") / s.appName;
  // A failed creation is ignored here: the path comes back either way, and the caller notices when
  // using it.
  std::error_code ec;
  fs::create_directories(p, ec);
  return p;
}

fs::path Paths::Assets() {
  State& s = st();
  std::lock_guard lock(s.mutex);
  // The search result goes into the same slot as an override, so the disk is searched once;
  // ClearOverrides empties the slot and the next call searches again.
  if (!s.assets) s.assets = findAssets();
  return *s.assets;
}

fs::path Paths::Documents() {
  State& s = st();
  std::lock_guard lock(s.mutex);
  if (s.documents) return *s.documents;
  if (auto d = userDirsDocuments()) return *d;
  return home() / "Documents";
}

fs::path Paths::AppData() {
  State& s = st();
  std::lock_guard lock(s.mutex);
  return s.appData ? *s.appData : envOr("XDG_CONFIG_HOME", home() / ".config");
}

fs::path Paths::Temporary() { return fs::temp_directory_path(); }

void Paths::SetAppName(std::string name) {
  std::lock_guard lock(st().mutex);
  st().appName = std::move(name);
}
void Paths::OverridePersistentData(fs::path p) {
  std::lock_guard lock(st().mutex);
  st().data = std::move(p);
}
void Paths::OverrideAssets(fs::path p) {
  std::lock_guard lock(st().mutex);
  st().assets = std::move(p);
}
void Paths::OverrideDocuments(fs::path p) {
  std::lock_guard lock(st().mutex);
  st().documents = std::move(p);
}
void Paths::OverrideAppData(fs::path p) {
  std::lock_guard lock(st().mutex);
  st().appData = std::move(p);
}
void Paths::ClearOverrides() {
  std::lock_guard lock(st().mutex);
  st().data.reset();
  st().assets.reset();
  st().documents.reset();
  st().appData.reset();
}

bool Paths::IsInside(const fs::path& base, const fs::path& candidate) {
  fs::path b = fs::weakly_canonical(base).lexically_normal();
  // A relative candidate is taken as relative to base, not to the working directory. For base
  // /a/b, "../c" resolves to /a/c, which is "../c" seen from base and so outside; base itself
  // gives "." and counts as inside.
  fs::path c = fs::weakly_canonical(candidate.is_absolute() ? candidate : base / candidate).lexically_normal();
  auto rel = c.lexically_relative(b);
  return !rel.empty() && *rel.begin() != "..";
}

std::optional<SpaceInfo> FreeSpace(const fs::path& path) {
  struct statvfs sv {};
  if (statvfs(path.c_str(), &sv) != 0) return std::nullopt;
  SpaceInfo info;
  info.blockSize = sv.f_frsize;
  // Block counts are in units of f_frsize, and widening before the multiplication keeps it in 64
  // bits: 1000 blocks of 4096 give 4096000 bytes.
  info.capacityBytes = static_cast<std::uint64_t>(sv.f_blocks) * sv.f_frsize;
  info.freeBytes = static_cast<std::uint64_t>(sv.f_bavail) * sv.f_frsize;
  return info;
}

}  // namespace Engine
