#pragma once
#include <string>
#include <string_view>

namespace Engine {

class HmacSha256 {
 public:
  static constexpr std::size_t DigestSize = 32;
  // The 32-byte tag of data under key.
  static std::string Digest(std::string_view key, std::string_view data);
  // Compares a tag in constant time.
  static bool Verify(std::string_view key, std::string_view data, std::string_view tag);
};

// Lower-case hexadecimal text of bytes.
std::string ToHex(std::string_view bytes);

}  // namespace Engine
