#pragma once
#include <concepts>
#include <memory>
#include <ranges>

#include "game_util/NumberRange.h"
#include "game_util/RandomizerRules.h"

namespace KivUtils::GameUtil {

// Draws whole numbers from an inclusive range through the platform's random generator and asks
// its rule whether a drawn number may be used. Built over a collection it draws indices into it
// (the collection is read for its size only).
class Randomizer {
 public:
  std::unique_ptr<IRandomizerRule<int>> randomRule;
  bool autoReset = false;

  template <std::ranges::sized_range C>
  Randomizer(const C& array, bool autoReset_) : Randomizer(0, static_cast<int>(std::ranges::size(array)) - 1, autoReset_) {}
  Randomizer(int min, int max, bool autoReset);
  Randomizer(const NumberRange& minMax, bool autoReset);
  template <std::ranges::sized_range C>
  Randomizer(const C& array, std::unique_ptr<IRandomizerRule<int>> rules, bool autoReset_)
      : Randomizer(0, static_cast<int>(std::ranges::size(array)) - 1, std::move(rules), autoReset_) {}
  Randomizer(const NumberRange& minMax, std::unique_ptr<IRandomizerRule<int>> rules, bool autoReset);
  Randomizer(int min, int max, std::unique_ptr<IRandomizerRule<int>> rules, bool autoReset);

  // Randomizer(min, max, new T(min, max), autoReset).
  template <typename T>
    requires std::derived_from<T, IRandomizerRule<int>> && std::constructible_from<T, int, int>
  static Randomizer CreateRandomizer(int min, int max, bool autoReset) {
    return Randomizer(min, max, std::make_unique<T>(min, max), autoReset);
  }
  template <typename T>
  static Randomizer CreateRandomizer(const NumberRange& minMax, bool autoReset) {
    return CreateRandomizer<T>(minMax.min(), minMax.max(), autoReset);
  }
  template <typename T, std::ranges::sized_range C>
  static Randomizer CreateRandomizer(const C& array, bool autoReset) {
    return CreateRandomizer<T>(0, static_cast<int>(std::ranges::size(array)) - 1, autoReset);
  }

  int Min() const { return min; }
  int Max() const { return max; }

  // doNotUseRules: a plain draw the rule neither sees nor is asked about.
  int getRandom(bool doNotUseRules);
  // A draw the given rule accepts; running out is judged on the randomizer's own rule.
  // Out of numbers with autoReset false throws std::runtime_error
  // ("No more numbers left, should use randomRule.Reset maybe?"); so does a draw over an empty
  // range whatever autoReset says.
  int getRandom(IRandomizerRule<int>& rule);

 private:
  int min = 0;
  int max = 0;
};

}  // namespace KivUtils::GameUtil
