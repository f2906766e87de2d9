#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Fields.h"
#include "game_util/NumberRange.h"
#include "game_util/Randomizer.h"
#include "math_util/SimpleCalc.h"

namespace KivUtils::MathUtil {

// Hands out exercises under constraints: the operations allowed, the ranges of both terms and of
// the result, and whether carries/borrows are allowed, required or required in a pattern of
// digit positions (most significant first).
class SimpleCalcGenerator : public Engine::Component {
 public:
  static constexpr int MAX_GEN_ITTERATIONS = 1000;

  bool useAddition = true;
  bool useSubstraction = false;
  bool useMultiplication = false;
  bool useDivision = false;
  bool canHaveTrecere = true;
  bool mustHaveTrecere = false;
  bool specialTrecereCheck = false;
  std::vector<bool> specialTrecereCheckParams;
  bool multiplicationCanInvertTerms = true;
  GameUtil::NumberRange firstTermRange{0, 10};
  GameUtil::NumberRange secondTermRange{0, 10};
  GameUtil::NumberRange resultRange{0, 20};

  static void Describe(Engine::Fields<SimpleCalcGenerator>& f);

  // Checks the settings; a bad one is logged and leaves the generator unconfigured.
  void Configure();
  bool IsConfigured() const { return configured; }
  // Null when unconfigured or when no exercise was found in MAX_GEN_ITTERATIONS attempts.
  std::optional<SimpleCalc> GenerateCalc(bool remember);

  // count distinct numbers within min..max near original (never original itself).
  static std::vector<int> GenerateCloseNumbers(int original, const GameUtil::NumberRange& range, int count);
  static std::vector<int> GenerateCloseNumbers(int original, int min, int max, int count);

 private:
  std::vector<std::string> generated;
  std::unique_ptr<GameUtil::Randomizer> firstTermRandom;
  std::unique_ptr<GameUtil::Randomizer> secondTermRandom;
  std::unique_ptr<GameUtil::Randomizer> opRandom;
  bool configured = false;
  std::vector<MathOperation> operations;
};

}  // namespace KivUtils::MathUtil
