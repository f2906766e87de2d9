/*
 * Parses, prints and orders dotted version numbers. Parse admits only complete, non-negative
 * parts, and the comparison relies on that.
 */
#include "data/API/VersionNumber.h"

#include <algorithm>
#include <charconv>

namespace KivUtils::Data::API {

std::optional<VersionNumber> VersionNumber::Parse(std::string_view text) {
  VersionNumber v;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // An empty part refuses "1..2", ".1" and "1."; ten digits are enough for the largest 32-bit
    // int.
    if (part.empty() || part.size() > 10) return std::nullopt;
    int n = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    // All three tests are needed: 9999999999 overflows and sets ec, "1a" stops before the end of
    // the part, and "-1" parses but is negative.
    if (ec != std::errc() || ptr != part.data() + part.size() || n < 0) return std::nullopt;
    v.parts_.push_back(n);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (v.parts_.size() < 2 || v.parts_.size() > 4) return std::nullopt;
  return v;
}

std::string VersionNumber::ToString() const {
  std::string out;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (i) out += '.';
    out += std::to_string(parts_[i]);
  }
  return out;
}

std::strong_ordering VersionNumber::operator<=>(const VersionNumber& other) const {
  const std::size_t n = std::max(parts_.size(), other.parts_.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Parsed parts are at least 0, so -1 ranks a missing part below them: 1.2 against 1.2.0
    // compares -1 with 0 in the third place.
    const int a = i < parts_.size() ? parts_[i] : -1;
    const int b = i < other.parts_.size() ? other.parts_[i] : -1;
    if (a != b) return a <=> b;
  }
  return std::strong_ordering::equal;
}

}  // namespace KivUtils::Data::API
