#include "game_util/Randomizer.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/random/Random.h"

namespace KivUtils::GameUtil {

using RandomizerRules::DefaultRandomRule;

namespace {
constexpr const char* kExhausted = "No more numbers left, should use randomRule.Reset maybe?";
// Draws rejected in a row before the range is searched in order: a rule that blocks every number
// of its range (a one-number range under SemiRandom) must not stall the game.
constexpr int kMaxRejections = 1000;

int draw(int min, int max) { return Engine::Random::Range(min, max + 1); }
}  // namespace

Randomizer::Randomizer(int min_, int max_, bool autoReset_)
    : Randomizer(min_, max_, std::make_unique<DefaultRandomRule>(min_, max_), autoReset_) {}

Randomizer::Randomizer(const NumberRange& minMax, bool autoReset_) : Randomizer(minMax.min(), minMax.max(), autoReset_) {}

Randomizer::Randomizer(const NumberRange& minMax, std::unique_ptr<IRandomizerRule<int>> rules, bool autoReset_)
    : Randomizer(minMax.min(), minMax.max(), std::move(rules), autoReset_) {}

Randomizer::Randomizer(int min_, int max_, std::unique_ptr<IRandomizerRule<int>> rules, bool autoReset_)
    : randomRule(std::move(rules)), autoReset(autoReset_), min(min_), max(max_) {}

int Randomizer::getRandom(bool doNotUseRules) {
  if (doNotUseRules) return draw(min, max);
  return getRandom(*randomRule);
}

int Randomizer::getRandom(IRandomizerRule<int>& rule) {
  if (!randomRule->hasNumbersLeft()) {
    if (!autoReset) throw std::runtime_error(kExhausted);
    randomRule->Reset();
    Engine::Log::Info("No more numbers left, auto reseting!");
    if (!randomRule->hasNumbersLeft()) throw std::runtime_error(kExhausted);
  }
  if (max < min) throw std::runtime_error(kExhausted);
  int a = draw(min, max);
  int rejected = 0;
  while (rule.IsBlocked(a)) {
    if (++rejected >= kMaxRejections) {
      for (long long v = min; v <= max; ++v) {
        if (!rule.IsBlocked(static_cast<int>(v))) {
          a = static_cast<int>(v);
          break;
        }
      }
      break;  // nothing free at all: hand out the blocked number rather than stall
    }
    a = draw(min, max);
  }
  rule.addBlock(a);
  return a;
}

}  // namespace KivUtils::GameUtil
