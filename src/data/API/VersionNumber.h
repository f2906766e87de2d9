#pragma once
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KivUtils::Data::API {

// A version of two to four dot-separated non-negative numbers ("2.1.0"). Compared part by part
// from the left; a missing part is lower than any present one (1.2 < 1.2.0).
class VersionNumber {
 public:
  static std::optional<VersionNumber> Parse(std::string_view text);
  const std::vector<int>& Parts() const { return parts_; }
  std::string ToString() const;
  std::strong_ordering operator<=>(const VersionNumber& other) const;
  bool operator==(const VersionNumber& other) const { return parts_ == other.parts_; }

 private:
  std::vector<int> parts_;
};

}  // namespace KivUtils::Data::API
