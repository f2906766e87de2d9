#pragma once
#include <string>
#include <string_view>

namespace Engine {

// Standard Base64: the alphabet with "+" and "/", "=" padding, no line breaks.
class Base64 {
 public:
  static std::string Encode(std::string_view bytes);
  // Strict: only the canonical encoding of some bytes is accepted (no blanks or line breaks,
  // padding where it belongs, unused bits zero). Anything else throws CryptoError.
  static std::string Decode(std::string_view text);
};

}  // namespace Engine
