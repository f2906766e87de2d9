/*
 * Turns log text into AES-256-CBC ciphertext or an HMAC signature, both as printable text. An
 * instance holds its key and IV in Base64 and decodes them on each Encrypt call; Sign is static
 * and takes its secret as an argument, so it needs no instance.
 */
#include "logging/online/OnlineLoggerCrypto.h"

#include <stdexcept>

#include "engine/crypto/Base64.h"
#include "engine/crypto/BlockCiphers.h"
#include "engine/crypto/Hmac.h"
#include "logging/online/OnlineLoggerSettings.h"

namespace KivUtils::Common::Logging::Online {

OnlineLoggerCrypto::OnlineLoggerCrypto() {
  const OnlineLoggerSettings s = OnlineLoggerSettings::Current();
  key = s.key;
  iv = s.iv;
}

OnlineLoggerCrypto::OnlineLoggerCrypto(std::string keyBase64, std::string ivBase64)
    : key(std::move(keyBase64)), iv(std::move(ivBase64)) {}

std::string OnlineLoggerCrypto::Encrypt(std::string_view text) const {
  if (text.empty()) throw std::invalid_argument("The string which needs to be encrypted can not be null.");
  return Engine::Base64::Encode(Engine::Aes256Cbc::Encrypt(Engine::Base64::Decode(key), Engine::Base64::Decode(iv), text));
}

std::string OnlineLoggerCrypto::Sign(std::string_view secretBase64, std::string_view text) {
  static const char* hex = "0123456789abcdef";
  const std::string digest = Engine::HmacSha256::Digest(Engine::Base64::Decode(secretBase64), text);
  std::string out;
  out.reserve(digest.size() * 2);
  // Bytes are read as unsigned, since a negative char would index outside hex; 0xAF gives 10 and
  // 15, hence "af".
  for (unsigned char c : digest) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

}  // namespace KivUtils::Common::Logging::Online
