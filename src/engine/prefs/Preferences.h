#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The preferences store: string entries kept in memory and written on Save, atomically, to
// "preferences.json" in the persistent data folder. A damaged file is kept aside as
// "preferences.json.damaged" and the store starts empty.
class Preferences {
 public:
  static bool HasKey(std::string_view key);
  static std::string GetString(std::string_view key, std::string_view fallback = {});
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static std::vector<std::string> Keys();
  static bool Save();  // false when the file could not be written (logged)

  static std::filesystem::path FilePath();
  // Forgets the in-memory state so the next access reads the file again (tests, folder changes).
  static void Unload();
};

}  // namespace Engine
