#pragma once
#include <string>

namespace KivUtils::Data {

// Small named text values, each in its own file in the persistent data folder as the Base64 text
// of its UTF-8 bytes. Names are trimmed, blanks become "_", and what is left must be A-Z, a-z,
// 0-9, "_" or "-"; any other name throws std::invalid_argument.
class AndroidSecondaryStorage {
 public:
  static std::string GetStoragePath();
  static bool IsAlphanumeric(const std::string& input);
  static void SetKey(const std::string& name, const std::string& value);
  static std::string GetKey(const std::string& name, const std::string& defaultValue);
  static bool Exists(const std::string& name);
};

}  // namespace KivUtils::Data
