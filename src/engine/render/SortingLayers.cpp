/*
 * Holds the ordered list of sorting layer names, taken from the content file or set by code.
 * Lookups go through ensure(), which reloads the list when the assets folder changes unless Set()
 * has overridden it. Each change of the list raises a version number that lets callers cache a
 * layer's index.
 */
#include "engine/render/SortingLayers.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"

namespace Engine {
namespace {
struct State {
  std::vector<std::string> names{"Default"};
  bool overridden = false;
  bool loaded = false;
  std::filesystem::path loadedFor;
  // Names already reported, so an unknown layer is logged once and not on each lookup.
  std::set<std::string, std::less<>> warned;
  unsigned version = 1;
};
State& st() {
  static State s;
  return s;
}
void ensure() {
  State& s = st();
  if (s.overridden) return;
  auto assets = Paths::Assets();
  if (s.loaded && s.loadedFor == assets) return;
  // Marked before reading, so a missing or malformed file leaves just "Default" and is not tried
  // again for the same folder.
  s.loaded = true;
  s.loadedFor = assets;
  ++s.version;
  s.names = {"Default"};
  auto text = Files::Read(assets / "settings" / "sorting_layers.json");
  if (!text) return;
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array()) {
    Log::Warning("RENDER: settings/sorting_layers.json has no \"layers\" list");
    return;
  }
  std::vector<std::string> names;
  for (auto& v : j["layers"])
    if (v.is_string() && std::find(names.begin(), names.end(), v.get<std::string>()) == names.end())
      names.push_back(v.get<std::string>());
  // "Default" goes first only when the file omits it; a listed one keeps its place.
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
  s.names = std::move(names);
}
}  // namespace

const std::vector<std::string>& SortingLayers::Names() {
  ensure();
  return st().names;
}

int SortingLayers::IndexOf(std::string_view name) {
  ensure();
  auto& n = st().names;
  for (std::size_t i = 0; i < n.size(); ++i)
    if (n[i] == name) return static_cast<int>(i);
  if (st().warned.insert(std::string(name)).second)
    Log::Warning("RENDER: unknown sorting layer \"" + std::string(name) + "\", drawn as \"Default\"");
  // Ends after one step, because each way of filling the list makes sure it contains "Default".
  return IndexOf("Default");
}

bool SortingLayers::Exists(std::string_view name) {
  ensure();
  auto& n = st().names;
  return std::find(n.begin(), n.end(), name) != n.end();
}

const std::string& SortingLayers::Last() {
  ensure();
  return st().names.back();
}

// An empty list drops the override, and the next lookup reads the content file again.
void SortingLayers::Set(std::vector<std::string> names) {
  State& s = st();
  s.warned.clear();
  if (names.empty()) {
    s.overridden = false;
    s.loaded = false;
    ++s.version;
    return;
  }
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
  s.names = std::move(names);
  s.overridden = true;
  ++s.version;
}

unsigned SortingLayers::Version() {
  // Called per renderer per frame: only the first call looks for the content file.
  if (!st().loaded && !st().overridden) ensure();
  return st().version;
}

}  // namespace Engine
