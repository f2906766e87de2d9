#pragma once
#include <string>

#include "data/ICrypto.h"

namespace KivUtils::Data {

// The save files' cipher: Base64 of DES-CBC (PKCS#7) over the UTF-8 text, key and IV the same
// 8 bytes. The key text is a setting of the build (KIV_SAVE_FILE_KEY); every existing save file
// was written with its default, so changing it makes those files unreadable.
class Crypto : public ICrypto {
 public:
  Crypto();
  // Empty input is refused with std::invalid_argument; undecodable input throws Engine::CryptoError.
  std::string Encrypt(const std::string& originalString) override;
  std::string Decrypt(const std::string& cryptedString) override;

  std::string bytes;  // the 8 key bytes
};

}  // namespace KivUtils::Data
