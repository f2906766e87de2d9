#pragma once
#include <string>
#include <string_view>

namespace KivUtils::Common::Logging::Online {

// Encryption and signing of a log upload with the build's keys.
class OnlineLoggerCrypto {
 public:
  OnlineLoggerCrypto();  // reads the keys from OnlineLoggerSettings
  OnlineLoggerCrypto(std::string keyBase64, std::string ivBase64);

  // Base64 of AES-256-CBC with PKCS#7 of the UTF-8 text. An empty text is an argument error.
  std::string Encrypt(std::string_view text) const;
  // Lower-case hex of HMAC-SHA256 over text, keyed with the decoded secret.
  static std::string Sign(std::string_view secretBase64, std::string_view text);

 private:
  std::string key;
  std::string iv;
};

}  // namespace KivUtils::Common::Logging::Online
