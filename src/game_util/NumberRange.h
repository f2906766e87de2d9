#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/scene/Fields.h"

namespace KivUtils::GameUtil {

enum class ComparisonMethod { EQ_MIN_ONLY = 0, EQ_MAX_ONLY = 1, EQ_NONE = 2, EQ = 3 };
inline constexpr auto EnumEntries(ComparisonMethod*) {
  return std::array{std::pair{"EQ_MIN_ONLY", ComparisonMethod::EQ_MIN_ONLY},
                    std::pair{"EQ_MAX_ONLY", ComparisonMethod::EQ_MAX_ONLY},
                    std::pair{"EQ_NONE", ComparisonMethod::EQ_NONE}, std::pair{"EQ", ComparisonMethod::EQ}};
}

// An inclusive range of whole numbers with a name. Ranges set in scene files skip the
// constructor's check and may have equal bounds.
class NumberRange {
 public:
  int nrMin = 0;
  int nrMax = 1;
  std::string _name = "unnamed";

  static void Describe(Engine::Fields<NumberRange>& f) {
    f("nrMin", &NumberRange::nrMin)("nrMax", &NumberRange::nrMax)("_name", &NumberRange::_name);
  }

  NumberRange() = default;
  // Equal bounds throw std::invalid_argument("Minimum and maximum cannot be equal!").
  NumberRange(int _min, int _max);
  NumberRange(int _min, int _max, std::string name);

  int min() const { return nrMin; }
  int max() const { return nrMax; }
  const std::string& name() const { return _name; }
  void name(std::string value) { _name = std::move(value); }

  // A method outside the enumeration throws std::invalid_argument("Bad comparison method!").
  bool verify(int nr, ComparisonMethod m) const;
  // Every whole number from the smaller bound to the larger, ascending.
  std::vector<int> getArray() const;
  std::string ToString() const;  // "[min-max]"
};

}  // namespace KivUtils::GameUtil
