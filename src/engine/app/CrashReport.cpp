/*
 * Keeps string pairs in one JSON file, reread on every call and rewritten whole on each set, with
 * one mutex held throughout.
 */
#include "engine/app/CrashReport.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"

namespace Engine {
namespace {
std::mutex& mtx() {
  static std::mutex m;
  return m;
}
std::filesystem::path file() { return Paths::PersistentData() / "crash_metadata.json"; }

nlohmann::json readAll() {
  auto bytes = Files::Read(file());
  if (!bytes) return nlohmann::json::object();
  // With exceptions off, malformed text yields a discarded value, which is no object, so the
  // caller gets an empty one.
  auto j = nlohmann::json::parse(*bytes, nullptr, false);
  return j.is_object() ? j : nlohmann::json::object();
}
}  // namespace

void CrashReport::SetMetadata(const std::string& key, const std::string& value) {
  std::lock_guard lock(mtx());
  auto j = readAll();
  j[key] = value;
  std::string error;
  // The replace handler substitutes invalid UTF-8, on which dump would otherwise throw.
  if (!Files::WriteAtomic(file(), j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), &error))
    Log::Warning("CRASH_REPORT: metadata not written: " + error);
}

std::string CrashReport::GetMetadata(const std::string& key) {
  std::lock_guard lock(mtx());
  auto j = readAll();
  auto it = j.find(key);
  // A missing key and a non-string value both read as empty.
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace Engine
