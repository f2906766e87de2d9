/*
 * Tests numbers against a pair of bounds and lists the numbers between them; the test takes the
 * bounds as given, while the listing puts them in order first.
 */
#include "game_util/NumberRange.h"

#include <algorithm>
#include <stdexcept>

namespace KivUtils::GameUtil {

NumberRange::NumberRange(int _min, int _max) : NumberRange(_min, _max, "unnamed") {}

NumberRange::NumberRange(int _min, int _max, std::string name) : nrMin(_min), nrMax(_max), _name(std::move(name)) {
  if (_min == _max) throw std::invalid_argument("Minimum and maximum cannot be equal!");
}

bool NumberRange::verify(int nr, ComparisonMethod m) const {
  // For 1 to 3, EQ_MIN_ONLY accepts 1 and 2, EQ_MAX_ONLY 2 and 3, EQ_NONE just 2. With nrMin above
  // nrMax no number passes.
  switch (m) {
    case ComparisonMethod::EQ_MIN_ONLY: return nrMin <= nr && nr < nrMax;
    case ComparisonMethod::EQ_MAX_ONLY: return nrMin < nr && nr <= nrMax;
    case ComparisonMethod::EQ_NONE: return nrMin < nr && nr < nrMax;
    case ComparisonMethod::EQ: return nrMin <= nr && nr <= nrMax;
  }
  throw std::invalid_argument("Bad comparison method!");
}

std::vector<int> NumberRange::getArray() const {
  std::vector<int> out;
  const int lo = std::min(nrMin, nrMax), hi = std::max(nrMin, nrMax);
  out.reserve(static_cast<std::size_t>(hi - lo) + 1);
  // The counter is wider than int so that it can step past hi and end the loop even when hi is the
  // largest int.
  for (long long v = lo; v <= hi; ++v) out.push_back(static_cast<int>(v));
  return out;
}

std::string NumberRange::ToString() const { return "[" + std::to_string(nrMin) + "-" + std::to_string(nrMax) + "]"; }

}  // namespace KivUtils::GameUtil
