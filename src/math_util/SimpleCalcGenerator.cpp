/*
 * Draws random terms and an operation until a combination satisfies the configured limits, and
 * gives up after MAX_GEN_ITTERATIONS attempts. Configure has to succeed first, since it validates
 * the switches and builds the list of operations; GenerateCalc creates the term randomizers on its
 * first call after that. Candidates are tested for exact division, result range, trecere rules and
 * earlier exercises, in that order. GenerateCloseNumbers stands apart: it uses none of this state
 * and returns distinct neighbours of a number.
 */
#include "math_util/SimpleCalcGenerator.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "game_util/RandomizerRules.h"

KIV_COMPONENT(KivUtils::MathUtil::SimpleCalcGenerator);

namespace KivUtils::MathUtil {

using GameUtil::NumberRange;
using GameUtil::Randomizer;

void SimpleCalcGenerator::Describe(Engine::Fields<SimpleCalcGenerator>& f) {
  f("useAddition", &SimpleCalcGenerator::useAddition)("useSubstraction", &SimpleCalcGenerator::useSubstraction)(
      "useMultiplication", &SimpleCalcGenerator::useMultiplication)("useDivision", &SimpleCalcGenerator::useDivision)(
      "canHaveTrecere", &SimpleCalcGenerator::canHaveTrecere)("mustHaveTrecere", &SimpleCalcGenerator::mustHaveTrecere)(
      "specialTrecereCheck", &SimpleCalcGenerator::specialTrecereCheck)(
      "specialTrecereCheckParams", &SimpleCalcGenerator::specialTrecereCheckParams)(
      "multiplicationCanInvertTerms", &SimpleCalcGenerator::multiplicationCanInvertTerms)(
      "firstTermRange", &SimpleCalcGenerator::firstTermRange)("secondTermRange", &SimpleCalcGenerator::secondTermRange)(
      "resultRange", &SimpleCalcGenerator::resultRange);
}

namespace {
// Widened before taking the absolute value, as that of INT_MIN does not fit in int. 100 gives 3
// and 0 gives 0.
int digitCount(int n) {
  int count = 0;
  for (long long v = std::llabs(static_cast<long long>(n)); v > 0; v /= 10) ++count;
  return count;
}
bool fail(const std::string& message) {
  Engine::Log::Error(message);
  return false;
}
}  // namespace

void SimpleCalcGenerator::Configure() {
  // Stays false on the early returns below, so a rejected configuration blocks GenerateCalc even
  // after an earlier valid one. The generated list is not cleared here, so remembered exercises
  // stay excluded after a new configuration.
  configured = false;
  operations.clear();
  if (useAddition) operations.push_back(MathOperation::ADDITION);
  if (useSubstraction) operations.push_back(MathOperation::SUBTRACTION);
  if (useMultiplication) operations.push_back(MathOperation::MULTIPLICATION);
  if (useDivision) operations.push_back(MathOperation::DIVISION);
  if (operations.empty()) {
    fail("Invalid configuration, no operations where selected!");
    return;
  }
  // Built over the current operations, because GenerateCalc uses its draw as an index into that
  // list.
  opRandom = std::make_unique<Randomizer>(operations, false);
  if (mustHaveTrecere && !canHaveTrecere) {
    fail("Invalid configuration, mustHaveTrecere means canHaveTrecere must be true.");
    return;
  }
  if (specialTrecereCheck && !canHaveTrecere) {
    fail("Invalid configuration, canHaveTrecere must be true if specialTrecereCheckParams is true.");
    return;
  }
  // Stays true if specialTrecereCheck is set with an empty pattern; the length and none_of tests
  // below then reject it.
  bool checkPattern = true;
  if (!specialTrecereCheckParams.empty()) {
    if (!specialTrecereCheck) {
      fail("Invalid configuration, specialTrecereCheck must be true if specialTrecereCheckParams is defined.");
      return;
    }
    if (!mustHaveTrecere) {
      fail("Invalid configuration, witch specialTrecereCheck mustHaveTrecere must be true.");
      return;
    }
  } else if (!specialTrecereCheck) {
    checkPattern = false;
  } else if (!mustHaveTrecere) {
    fail("Invalid configuration, witch specialTrecereCheck mustHaveTrecere must be true.");
    return;
  }
  if (checkPattern) {
    // The pattern has one entry for each digit of the largest result: a maximum of 100 needs
    // three.
    const int digits = digitCount(resultRange.max());
    if (static_cast<int>(specialTrecereCheckParams.size()) != digits) {
      fail("Invalid configuration, specialTrecereCheckParams length must match the maximum number of digits of a "
           "possible result. (" +
           std::to_string(specialTrecereCheckParams.size()) + "!=" + std::to_string(digits) + ")");
      return;
    }
    if (std::none_of(specialTrecereCheckParams.begin(), specialTrecereCheckParams.end(), [](bool b) { return b; })) {
      fail("Invalid configuration: At least one element in specialTrecereCheckParams must be true!");
      return;
    }
  }
  if ((useMultiplication || useDivision) && (canHaveTrecere || mustHaveTrecere))
    Engine::Log::Warning("Trecere check will not be performed for division and/or multiplication.");
  // Dropped so that the next GenerateCalc rebuilds them from the ranges as they are then.
  firstTermRandom.reset();
  secondTermRandom.reset();
  configured = true;
}

std::optional<SimpleCalc> SimpleCalcGenerator::GenerateCalc(bool remember) {
  if (!configured) {
    Engine::Log::Error("Must call Configure before generating any calculations!");
    return std::nullopt;
  }
  using GameUtil::RandomizerRules::SemiRandom;
  if (!firstTermRandom)
    firstTermRandom = std::make_unique<Randomizer>(Randomizer::CreateRandomizer<SemiRandom>(firstTermRange, false));
  if (!secondTermRandom)
    secondTermRandom = std::make_unique<Randomizer>(Randomizer::CreateRandomizer<SemiRandom>(secondTermRange, false));
  auto known = [this](const std::string& text) {
    return std::find(generated.begin(), generated.end(), text) != generated.end();
  };
  for (int attempt = 0; attempt < MAX_GEN_ITTERATIONS; ++attempt) {
    const int a = firstTermRange.min() == firstTermRange.max() ? firstTermRange.min() : firstTermRandom->getRandom(false);
    const int b =
        secondTermRange.min() == secondTermRange.max() ? secondTermRange.min() : secondTermRandom->getRandom(false);
    const MathOperation op = operations[static_cast<std::size_t>(opRandom->getRandom(true))];
    std::optional<SimpleCalc> calc;
    // An inexact division such as 7/2 uses up one attempt and draws anew.
    if (!SimpleCalc::Create(a, b, op, calc)) continue;
    if (!resultRange.verify(calc->getResult(), GameUtil::ComparisonMethod::EQ)) continue;
    // HasTrecere answers true for the other two operations, so without this test a false
    // canHaveTrecere would reject every product and quotient.
    if (op == MathOperation::ADDITION || op == MathOperation::SUBTRACTION) {
      std::vector<bool> spots;
      const bool trecere = calc->HasTrecere(spots);
      if (!canHaveTrecere && trecere) continue;
      if (mustHaveTrecere && !trecere) continue;
      if (specialTrecereCheck) {
        // Terms with more digits than the largest result cannot be lined up with the pattern, so
        // generation stops instead of drawing again.
        if (spots.size() > specialTrecereCheckParams.size()) {
          Engine::Log::Error("Somethign went wrong, did trecere check for " + std::to_string(spots.size()) + " but only " +
                             std::to_string(specialTrecereCheckParams.size()) +
                             " are defined in specialTrecereCheckParams");
          return std::nullopt;
        }
        // Pads on the left to line up the units. 27+5 gives false, true, which becomes false,
        // false, true against a three-entry pattern.
        spots.insert(spots.begin(), specialTrecereCheckParams.size() - spots.size(), false);
        if (spots != specialTrecereCheckParams) continue;
      }
    }
    if (remember && known(calc->ToString())) continue;
    // The swap can follow the checks because a product keeps its value when its terms change
    // places, and Create does not refuse a multiplication.
    if (op == MathOperation::MULTIPLICATION && multiplicationCanInvertTerms && Engine::Random::Range(0.0f, 1.0f) <= 0.5f)
      SimpleCalc::Create(b, a, op, calc);
    if (remember) {
      generated.push_back(calc->ToString());
      // For these two operations the swapped text is stored too, so after 3+4=7 a later 4+3=7 is
      // also skipped when remember is set.
      if (op == MathOperation::ADDITION || op == MathOperation::MULTIPLICATION) generated.push_back(calc->ToString(true));
    }
    return calc;
  }
  Engine::Log::Error("MAX_GEN_ITTERATIONS reached, invalid config?");
  return std::nullopt;
}

std::vector<int> SimpleCalcGenerator::GenerateCloseNumbers(int original, const NumberRange& range, int count) {
  return GenerateCloseNumbers(original, range.min(), range.max(), count);
}

std::vector<int> SimpleCalcGenerator::GenerateCloseNumbers(int original, int min, int max, int count) {
  if (count < 2) throw std::invalid_argument("Invalid value for count, must be greater than 2");
  if (max < min) throw std::invalid_argument("min cannot be smaller than max");
  // A span of at least count leaves enough values besides original, without which the loop below
  // could not end: original 1 in 1 to 4 with count 3 can give 2, 3 and 4. The subtraction is
  // 64-bit because a wide range overflows int.
  if (static_cast<long long>(max) - min < count)
    throw std::invalid_argument("count cannot be smaller than the difference between min and max");
  if (original < min || original > max)
    throw std::invalid_argument("Original number isnt in the given range, this can/will caouse an infinte loop!");
  std::vector<int> out;
  while (static_cast<int>(out.size()) < count) {
    const int d = Engine::Random::Range(1, count + 1);
    // Worked in 64 bits and checked against the range before narrowing, so an original near the
    // int limits does not overflow.
    const long long candidate = Engine::Random::Range(0.0f, 1.0f) < 0.5f ? static_cast<long long>(original) - d
                                                                          : static_cast<long long>(original) + d;
    if (candidate < min || candidate > max) continue;
    if (std::find(out.begin(), out.end(), static_cast<int>(candidate)) != out.end()) continue;
    out.push_back(static_cast<int>(candidate));
  }
  return out;
}

}  // namespace KivUtils::MathUtil
