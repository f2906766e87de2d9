/*
 * Holds string preferences in one process-wide map behind one mutex. Calls that read or change
 * entries take the lock, load the file if that has not happened yet, and then work on the map.
 * Changes stay in memory until Save writes the whole map; Unload drops them and makes the next
 * access read the file again.
 */
#include "engine/prefs/Preferences.h"

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"

namespace Engine {
namespace {

struct Store {
  std::recursive_mutex mutex;
  bool loaded = false;
  // The transparent comparator lets find take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> entries;
};

Store& store() {
  static Store s;
  return s;
}

void load(Store& s) {
  if (s.loaded) return;
  // Set before reading, so a missing or damaged file is not tried again on every access.
  s.loaded = true;
  s.entries.clear();
  auto path = Preferences::FilePath();
  auto bytes = Files::Read(path);
  if (!bytes) return;  // no file yet
  try {
    auto j = nlohmann::json::parse(*bytes);
    if (!j.is_object()) throw std::runtime_error("not an object of entries");
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!it.value().is_string()) throw std::runtime_error("entry \"" + it.key() + "\" is not a text");
      s.entries[it.key()] = it.value().get<std::string>();
    }
  } catch (const std::exception& e) {
    // One bad entry rejects the whole file, so entries copied before it was reached are dropped
    // too.
    s.entries.clear();
    auto aside = Files::KeepAside(path, ".damaged");
    Log::Error("PREFERENCES: damaged file " + path.string() + " (" + e.what() + "); starting empty" +
               (aside ? ", the damaged file is kept as " + aside->string() : std::string()));
  }
}

}  // namespace

std::filesystem::path Preferences::FilePath() { return Paths::PersistentData() / "preferences.json"; }

bool Preferences::HasKey(std::string_view key) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  load(s);
  return s.entries.find(key) != s.entries.end();
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  load(s);
  auto it = s.entries.find(key);
  return it == s.entries.end() ? std::string(fallback) : it->second;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  load(s);
  s.entries[std::string(key)] = std::string(value);
}

void Preferences::DeleteKey(std::string_view key) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  load(s);
  if (auto it = s.entries.find(key); it != s.entries.end()) s.entries.erase(it);
}

void Preferences::DeleteAll() {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  // Loading first matters: otherwise the next access would read the file and bring the deleted
  // entries back.
  load(s);
  s.entries.clear();
}

std::vector<std::string> Preferences::Keys() {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  load(s);
  std::vector<std::string> keys;
  for (auto& [k, v] : s.entries) keys.push_back(k);
  return keys;
}

bool Preferences::Save() {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  // Without this, a Save before any other access would replace the existing file with an empty
  // object.
  load(s);
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : s.entries) j[k] = v;
  std::string error;
  // The replace handler substitutes invalid UTF-8 in the values, where the default one would
  // throw.
  if (!Files::WriteAtomic(FilePath(), j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), &error)) {
    Log::Error("PREFERENCES: could not save: " + error);
    return false;
  }
  return true;
}

void Preferences::Unload() {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  s.loaded = false;
  s.entries.clear();
}

}  // namespace Engine
