/*
 * Converts between bytes and Base64 through Nettle: Decode screens the text before the library
 * sees it, then encodes the result again and compares, so an accepted text is exactly what Encode
 * gives for the returned bytes.
 */
#include "engine/crypto/Base64.h"

#include <nettle/base64.h>

#include <cstdint>

#include "engine/crypto/CryptoError.h"

namespace Engine {
namespace {

bool inAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

const std::uint8_t* asBytes(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

}  // namespace

std::string Base64::Encode(std::string_view bytes) {
  std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  if (!bytes.empty()) base64_encode_raw(out.data(), bytes.size(), asBytes(bytes));
  return out;
}

std::string Base64::Decode(std::string_view text) {
  // The decoder below skips blanks and tolerates some sloppiness; saved data must be exact.
  if (text.size() % 4 != 0) throw CryptoError("Base64 text length is not a multiple of 4");
  std::size_t padding = 0;
  // At most two trailing "=" count as padding. In "Q===" the one at index 1 is left to the loop,
  // which rejects it.
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  for (std::size_t i = 0; i < text.size() - padding; ++i)
    if (!inAlphabet(text[i])) throw CryptoError("Base64 text holds a character outside the alphabet");

  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  // An upper bound for the output; length then receives the real count and the resize trims to it.
  std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
  std::size_t length = out.size();
  if (!base64_decode_update(&ctx, &length, reinterpret_cast<std::uint8_t*>(out.data()), text.size(), text.data()) ||
      !base64_decode_final(&ctx))
    throw CryptoError("Base64 text is malformed");
  out.resize(length);
  // "QR==" cannot pass: its byte "A" encodes as "QQ==".
  if (Encode(out) != text) throw CryptoError("Base64 text is not in canonical form");
  return out;
}

}  // namespace Engine
