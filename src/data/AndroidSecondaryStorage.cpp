/*
 * Stores small text values as Base64 files, one for each key. Reading, writing and the existence
 * test all normalise the name and check it against the same rule before they touch the disk, so a
 * bad name throws in each of them. Disk and decoding failures are logged instead, and a reader
 * then gets its default value.
 */
#include "data/AndroidSecondaryStorage.h"

#include <filesystem>
#include <regex>
#include <stdexcept>

#include "engine/crypto/Base64.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "logging/KIVLogger.h"

namespace KivUtils::Data {
namespace fs = std::filesystem;
using Common::Logging::KIVLogger;

namespace {

// Trims whitespace at both ends, then replaces inner spaces only: " my key " becomes "my_key",
// while an inner tab stays and fails the key rule later.
std::string normalise(const std::string& name) {
  auto first = name.find_first_not_of(" \t\r\n\v\f");
  // A name made of whitespace alone becomes empty, which the key rule refuses because it asks for
  // at least one character.
  if (first == std::string::npos) return {};
  auto last = name.find_last_not_of(" \t\r\n\v\f");
  std::string key = name.substr(first, last - first + 1);
  for (auto& c : key)
    if (c == ' ') c = '_';
  return key;
}

std::invalid_argument badName(const std::string& key) {
  return std::invalid_argument("The key name '" + key + "' contains non-alphanumeric characters. It must only contain A-Z, a-z, 0-9.");
}

// The key rule keeps every name a plain file name inside the storage folder.
fs::path pathOf(const std::string& name) {
  std::string key = normalise(name);
  if (!AndroidSecondaryStorage::IsAlphanumeric(key)) throw badName(key);
  return fs::path(AndroidSecondaryStorage::GetStoragePath()) / key;
}

}  // namespace

std::string AndroidSecondaryStorage::GetStoragePath() { return Engine::Paths::PersistentData().string(); }

bool AndroidSecondaryStorage::IsAlphanumeric(const std::string& input) {
  // Static, so the expression is compiled once and not at each call.
  static const std::regex rule("^[a-zA-Z0-9_-]+$");
  return std::regex_match(input, rule);
}

void AndroidSecondaryStorage::SetKey(const std::string& name, const std::string& value) {
  fs::path path = pathOf(name);
  std::string error;
  // The caller is not told of a failed write; the log is the only trace.
  if (!Engine::Files::WriteAtomic(path, Engine::Base64::Encode(value), &error))
    KIVLogger::LogError("Failed to write file " + path.string() + ": " + error);
}

std::string AndroidSecondaryStorage::GetKey(const std::string& name, const std::string& defaultValue) {
  fs::path path = pathOf(name);
  std::error_code ec;
  // With the error code overload a failing lookup does not throw; it reads as an absent file and
  // gives the default.
  if (!fs::exists(path, ec)) return defaultValue;
  auto text = Engine::Files::Read(path);
  if (!text) {
    KIVLogger::LogError("Failed to read file " + path.string() + ": cannot be read");
    return defaultValue;
  }
  try {
    return Engine::Base64::Decode(*text);
  } catch (const std::exception& e) {
    KIVLogger::LogError("Failed to decode Base64 content from " + path.string() + ": " + e.what());
    return defaultValue;
  }
}

// Looks only for the file, so true does not promise that GetKey can decode its content.
bool AndroidSecondaryStorage::Exists(const std::string& name) {
  std::string key = normalise(name);
  if (!IsAlphanumeric(key)) throw badName(name);
  std::error_code ec;
  return fs::exists(fs::path(GetStoragePath()) / key, ec);
}

}  // namespace KivUtils::Data
