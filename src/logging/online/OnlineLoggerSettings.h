#pragma once
#include <optional>
#include <string>

namespace KivUtils::Common::Logging::Online {

// The keys of the log upload, shared with the log server: Base64 texts of the AES key (44
// characters, 32 bytes), the IV (24 characters, 16 bytes) and the signing secret (88 characters,
// 66 bytes). They come from the build settings and are never logged.
struct OnlineLoggerSettings {
  std::string key;
  std::string iv;
  std::string signatureSecret;

  // All three present with their lengths and decodable to their sizes.
  bool IsConfigured() const;

  static OnlineLoggerSettings Current();
  // Replaces the build's keys (tests); nullopt returns to the build's.
  static void Override(std::optional<OnlineLoggerSettings> settings);
};

}  // namespace KivUtils::Common::Logging::Online
