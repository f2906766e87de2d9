/*
 * Encrypts save-file text to Base64 and back; Decrypt undoes the steps of Encrypt in reverse
 * order, with the same bytes as key and IV.
 */
#include "data/Crypto.h"

#include <stdexcept>

#include "SaveFileKey.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/BlockCiphers.h"

// sizeof counts the terminating zero, so 8 characters give 9.
static_assert(sizeof(KIV_SAVE_FILE_KEY_TEXT) == 9, "the save-file key text has 8 characters");

namespace KivUtils::Data {

Crypto::Crypto() : bytes(KIV_SAVE_FILE_KEY_TEXT) {}

std::string Crypto::Encrypt(const std::string& originalString) {
  if (originalString.empty()) throw std::invalid_argument("The string which needs to be encrypted can not be null.");
  return Engine::Base64::Encode(Engine::DesCbc::Encrypt(bytes, bytes, originalString));
}

std::string Crypto::Decrypt(const std::string& cryptedString) {
  if (cryptedString.empty()) throw std::invalid_argument("The string which needs to be decrypted can not be null.");
  std::string text = Engine::DesCbc::Decrypt(bytes, bytes, Engine::Base64::Decode(cryptedString));
  // Drops a leading UTF-8 byte order mark, so that callers receive the text alone.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

}  // namespace KivUtils::Data
