/*
 * Computes and checks HMAC-SHA-256 tags with Nettle and turns raw bytes, such as a tag, into
 * hexadecimal text.
 */
#include "engine/crypto/Hmac.h"

#include <nettle/hmac.h>
#include <nettle/memops.h>

#include <cstdint>

namespace Engine {
namespace {
const std::uint8_t* bytesOf(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
}  // namespace

std::string HmacSha256::Digest(std::string_view key, std::string_view data) {
  hmac_sha256_ctx ctx;
  hmac_sha256_set_key(&ctx, key.size(), bytesOf(key));
  hmac_sha256_update(&ctx, data.size(), bytesOf(data));
  std::string out(DigestSize, '\0');
  hmac_sha256_digest(&ctx, out.size(), reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

bool HmacSha256::Verify(std::string_view key, std::string_view data, std::string_view tag) {
  // The comparison below reads DigestSize bytes from both sides, so a shorter tag must be turned
  // away first.
  if (tag.size() != DigestSize) return false;
  std::string expected = Digest(key, data);
  return memeql_sec(expected.data(), tag.data(), DigestSize) != 0;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // unsigned char keeps the table index from going negative: 0xAF gives 10 and 15, hence "af".
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

}  // namespace Engine
