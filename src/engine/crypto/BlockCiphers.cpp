/*
 * Encrypts and decrypts whole messages in CBC mode with Nettle. Encryption checks key and IV, pads
 * the plain text to whole blocks and encrypts the padded copy in place. Decryption checks the same
 * arguments, then the cipher length, decrypts into a new buffer and strips the padding. Nothing is
 * kept between calls, so a message has to be passed in one piece.
 */
#include "engine/crypto/BlockCiphers.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cstdint>
#include <stdexcept>

#include "engine/crypto/CryptoError.h"

namespace Engine {
namespace {

using u8 = std::uint8_t;
const u8* bytesOf(std::string_view s) { return reinterpret_cast<const u8*>(s.data()); }
u8* bytesOf(std::string& s) { return reinterpret_cast<u8*>(s.data()); }

void checkLength(std::string_view what, std::string_view value, std::size_t expected) {
  if (value.size() != expected)
    throw std::invalid_argument(std::string(what) + " must be " + std::to_string(expected) + " bytes, not " +
                                std::to_string(value.size()));
}

// Empty input is refused too, because padding makes even an empty plain text one full block.
// Nettle's CBC functions require a whole number of blocks, so this has to run before them.
void checkWholeBlocks(std::string_view cipher, std::size_t blockSize) {
  if (cipher.empty() || cipher.size() % blockSize != 0)
    throw CryptoError("cipher text is not a whole number of blocks");
}

// Nettle's CBC helpers take untyped block functions.
void desEncryptBlocks(const void* ctx, std::size_t n, u8* dst, const u8* src) {
  // n is a length in bytes, not a number of blocks.
  des_encrypt(static_cast<const des_ctx*>(ctx), n, dst, src);
}
void desDecryptBlocks(const void* ctx, std::size_t n, u8* dst, const u8* src) {
  des_decrypt(static_cast<const des_ctx*>(ctx), n, dst, src);
}
void aesEncryptBlocks(const void* ctx, std::size_t n, u8* dst, const u8* src) {
  aes256_encrypt(static_cast<const aes256_ctx*>(ctx), n, dst, src);
}
void aesDecryptBlocks(const void* ctx, std::size_t n, u8* dst, const u8* src) {
  aes256_decrypt(static_cast<const aes256_ctx*>(ctx), n, dst, src);
}

// The one DES key schedule serves both directions; only the block function differs.
des_ctx desKey(std::string_view key) {
  checkLength("DES key", key, DES_KEY_SIZE);
  des_ctx ctx;
  if (!des_set_key(&ctx, bytesOf(key))) throw std::invalid_argument("DES key is a weak key");
  return ctx;
}

}  // namespace

std::string Pkcs7::Pad(std::string_view data, std::size_t blockSize) {
  if (blockSize == 0 || blockSize > 255) throw std::invalid_argument("PKCS#7 block size must be 1…255");
  // Always 1 to blockSize, never 0: with blocks of 8, 5 bytes get three bytes of value 3, and 8
  // bytes get eight of value 8. Unpad relies on there being a last byte to read. The limit of 255
  // keeps n within one byte.
  std::size_t n = blockSize - data.size() % blockSize;
  std::string out(data);
  out.append(n, static_cast<char>(n));
  return out;
}

std::string Pkcs7::Unpad(std::string_view data, std::size_t blockSize) {
  if (blockSize == 0 || blockSize > 255) throw std::invalid_argument("PKCS#7 block size must be 1…255");
  if (data.empty() || data.size() % blockSize != 0) throw CryptoError("padded data is not a whole number of blocks");
  // Through u8, since a plain char may be signed and lengths above 127 would turn negative.
  auto n = static_cast<u8>(data.back());
  if (n == 0 || n > blockSize) throw CryptoError("padding is invalid");
  // n is at most blockSize and data holds at least one block, so the start index cannot wrap below
  // zero.
  for (std::size_t i = data.size() - n; i < data.size(); ++i)
    if (static_cast<u8>(data[i]) != n) throw CryptoError("padding is invalid");
  return std::string(data.substr(0, data.size() - n));
}

std::string DesCbc::Encrypt(std::string_view key, std::string_view iv, std::string_view plain) {
  des_ctx ctx = desKey(key);
  checkLength("DES IV", iv, BlockSize);
  // Nettle overwrites the IV buffer with the last cipher block as it goes, so it works on a copy
  // and the caller's IV stays unchanged.
  std::string chain(iv);
  std::string out = Pkcs7::Pad(plain, BlockSize);
  cbc_encrypt(&ctx, desEncryptBlocks, BlockSize, bytesOf(chain), out.size(), bytesOf(out), bytesOf(out));
  return out;
}

std::string DesCbc::Decrypt(std::string_view key, std::string_view iv, std::string_view cipher) {
  des_ctx ctx = desKey(key);
  checkLength("DES IV", iv, BlockSize);
  // Checked after key and IV, so a wrong argument is reported as std::invalid_argument even when
  // the cipher text is bad as well.
  checkWholeBlocks(cipher, BlockSize);
  std::string chain(iv);
  std::string out(cipher.size(), '\0');
  cbc_decrypt(&ctx, desDecryptBlocks, BlockSize, bytesOf(chain), out.size(), bytesOf(out), bytesOf(cipher));
  return Pkcs7::Unpad(out, BlockSize);
}

std::string Aes256Cbc::Encrypt(std::string_view key, std::string_view iv, std::string_view plain) {
  checkLength("AES-256 key", key, KeySize);
  checkLength("AES IV", iv, BlockSize);
  aes256_ctx ctx;
  aes256_set_encrypt_key(&ctx, bytesOf(key));
  std::string chain(iv);
  std::string out = Pkcs7::Pad(plain, BlockSize);
  cbc_encrypt(&ctx, aesEncryptBlocks, BlockSize, bytesOf(chain), out.size(), bytesOf(out), bytesOf(out));
  return out;
}

std::string Aes256Cbc::Decrypt(std::string_view key, std::string_view iv, std::string_view cipher) {
  checkLength("AES-256 key", key, KeySize);
  checkLength("AES IV", iv, BlockSize);
  checkWholeBlocks(cipher, BlockSize);
  aes256_ctx ctx;
  // AES needs its own schedule for decryption; the one from aes256_set_encrypt_key does not work
  // with aes256_decrypt.
  aes256_set_decrypt_key(&ctx, bytesOf(key));
  std::string chain(iv);
  std::string out(cipher.size(), '\0');
  cbc_decrypt(&ctx, aesDecryptBlocks, BlockSize, bytesOf(chain), out.size(), bytesOf(out), bytesOf(cipher));
  return Pkcs7::Unpad(out, BlockSize);
}

}  // namespace Engine
