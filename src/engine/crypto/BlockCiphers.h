#pragma once
#include <string>
#include <string_view>

namespace Engine {

// Byte strings are held in std::string. Keys and IVs of the wrong length throw
// std::invalid_argument; cipher text that does not decrypt cleanly throws CryptoError.

// PKCS#7 padding to a block size (1…255).
class Pkcs7 {
 public:
  static std::string Pad(std::string_view data, std::size_t blockSize);
  // Checks every padding byte; throws CryptoError when they are not a valid padding.
  static std::string Unpad(std::string_view data, std::size_t blockSize);
};

// Single DES in CBC mode with PKCS#7 padding. Key and IV: 8 bytes each. Kept for reading
// existing data; nothing new should be protected with it.
class DesCbc {
 public:
  static constexpr std::size_t BlockSize = 8;
  static std::string Encrypt(std::string_view key, std::string_view iv, std::string_view plain);
  static std::string Decrypt(std::string_view key, std::string_view iv, std::string_view cipher);
};

// AES-256 in CBC mode with PKCS#7 padding. Key: 32 bytes, IV: 16 bytes.
class Aes256Cbc {
 public:
  static constexpr std::size_t BlockSize = 16;
  static constexpr std::size_t KeySize = 32;
  static std::string Encrypt(std::string_view key, std::string_view iv, std::string_view plain);
  static std::string Decrypt(std::string_view key, std::string_view iv, std::string_view cipher);
};

}  // namespace Engine
