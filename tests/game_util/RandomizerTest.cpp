/*
 * Checks random draws without repeats and the number ranges they draw from. A Randomizer picks
 * numbers and asks its rule which are blocked and how many are left; the default rule uses each
 * number once a round, the other only bars the last one. Passing false to getRandom applies the
 * rule, and true bypasses it. Tests that depend on particular draws seed the shared generator
 * before making the Randomizer.
 */
#include <gtest/gtest.h>

#include "ThrownMessage.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

#include "LogCapture.h"
#include "engine/random/Random.h"
#include "game_util/NumberRange.h"
#include "game_util/Randomizer.h"

using namespace KivUtils::GameUtil;
using KivUtils::GameUtil::RandomizerRules::DefaultRandomRule;
using KivUtils::GameUtil::RandomizerRules::SemiRandom;

namespace {

std::vector<int> draws(Randomizer& r, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(r.getRandom(false));
  return out;
}

using Engine::Testing::ThrownMessage;

TEST(Randomizer, DefaultRuleGivesAPermutationThenRunsOut) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    Engine::Random::Seed(seed);
    std::vector<char> items{'a', 'b', 'c', 'd'};
    Randomizer r(items, false);
    EXPECT_EQ(r.Min(), 0);
    EXPECT_EQ(r.Max(), 3);
    auto first = draws(r, 4);
    // The order depends on the seed, so only the set is checked: four draws from 0 to 3 must give
    // each number once.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ThrownMessage([&] { r.getRandom(false); }), "No more numbers left, should use randomRule.Reset maybe?");
    EXPECT_EQ(r.randomRule->getNumbersLeft(), 0);  // left as it was
  }
}

TEST(Randomizer, AutoResetLogsAndStartsANewRound) {
  Engine::Testing::LogCapture log;
  Randomizer r(0, 3, true);
  draws(r, 4);
  // The range holds four numbers, all used, so this draw first resets the rule and then takes one,
  // which leaves 3.
  int fifth = r.getRandom(false);
  EXPECT_GE(fifth, 0);
  EXPECT_LE(fifth, 3);
  EXPECT_TRUE(log.Has(Engine::LogLevel::Info, "No more numbers left, auto reseting!"));
  EXPECT_EQ(r.randomRule->getNumbersLeft(), 3);
}

TEST(Randomizer, PlainDrawsAndBlocksLeaveTheCountAlone) {
  Randomizer r(1, 6, false);
  for (int i = 0; i < 50; ++i) {
    int v = r.getRandom(true);
    EXPECT_TRUE(v >= 1 && v <= 6);
  }
  EXPECT_EQ(r.randomRule->getNumbersLeft(), 6);
  DefaultRandomRule rule(0, 4);
  rule.addBlock(2);
  // Blocking the same number twice counts once: five numbers, 0 to 4, less one leaves 4.
  rule.addBlock(2);
  EXPECT_EQ(rule.getNumbersLeft(), 4);
  EXPECT_EQ(rule.getLastBlock(), 2);
  rule.removeBlock(3);  // not blocked: nothing to give back
  EXPECT_EQ(rule.getNumbersLeft(), 4);
  rule.removeBlock(2);
  EXPECT_EQ(rule.getNumbersLeft(), 5);
  rule.addBlock(1);
  rule.Reset();
  EXPECT_EQ(rule.getNumbersLeft(), 5);
  EXPECT_EQ(rule.getLastBlock(), 1);  // kept by Reset
}

TEST(Randomizer, SemiRandomNeverRepeatsTheLastNumber) {
  for (std::uint64_t seed : {5u, 6u, 7u}) {
    Engine::Random::Seed(seed);
    auto r = Randomizer::CreateRandomizer<SemiRandom>(0, 1, false);
    // With two numbers and the last one barred, each draw is forced, so the result is the same for
    // every seed.
    EXPECT_EQ(draws(r, 4), (std::vector<int>{1, 0, 1, 0}));  // 0 is blocked at first
    // The count stays at the largest int, as this rule never runs out.
    EXPECT_EQ(r.randomRule->getNumbersLeft(), 2147483647);
  }
  std::set<int> firsts;
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    Engine::Random::Seed(seed);
    auto r = Randomizer::CreateRandomizer<SemiRandom>(0, 1, false);
    // Reset lifts the initial block on 0, so over 40 seeds both numbers must turn up as the first
    // draw.
    r.randomRule->Reset();
    firsts.insert(r.getRandom(false));
  }
  EXPECT_EQ(firsts, (std::set<int>{0, 1}));
}

TEST(Randomizer, OneNumberRanges) {
  Randomizer single(NumberRange{}, true);  // editor ranges may be single numbers too
  NumberRange five;
  // The constructor with two bounds throws when they are equal, so the one-number range is made
  // through its fields.
  five.nrMin = five.nrMax = 5;
  Randomizer r(five, true);
  EXPECT_EQ(r.getRandom(false), 5);
  EXPECT_EQ(r.getRandom(false), 5);  // after a reset
  auto semi = Randomizer::CreateRandomizer<SemiRandom>(five, false);
  EXPECT_EQ(semi.getRandom(false), 5);
  EXPECT_EQ(semi.getRandom(false), 5);  // ends although the rule blocks it
}

TEST(Randomizer, EmptyRangesThrowInsteadOfHandingOutABadIndex) {
  std::vector<int> none;
  // An automatic reset cannot help an empty range, whose Max is 0 - 1 = -1, so both settings must
  // throw.
  for (bool autoReset : {false, true}) {
    Randomizer r(none, autoReset);
    EXPECT_EQ(r.Max(), -1);
    EXPECT_EQ(ThrownMessage([&] { r.getRandom(false); }), "No more numbers left, should use randomRule.Reset maybe?");
  }
}

TEST(NumberRange, VerifyArrayTextAndErrors) {
  NumberRange r(0, 10);
  struct Case {
    int nr;
    ComparisonMethod m;
    bool expected;
  };
  // The method decides which bounds count as inside: with 0 to 10, EQ_MIN_ONLY takes 0 but not 10,
  // EQ_MAX_ONLY the reverse, EQ both and EQ_NONE neither.
  const Case cases[] = {
      {10, ComparisonMethod::EQ_MIN_ONLY, false}, {0, ComparisonMethod::EQ_MIN_ONLY, true},
      {10, ComparisonMethod::EQ, true},           {0, ComparisonMethod::EQ_MAX_ONLY, false},
      {10, ComparisonMethod::EQ_MAX_ONLY, true},  {0, ComparisonMethod::EQ_NONE, false},
      {5, ComparisonMethod::EQ_NONE, true},       {11, ComparisonMethod::EQ, false},
  };
  for (const auto& c : cases) EXPECT_EQ(r.verify(c.nr, c.m), c.expected) << c.nr << " " << static_cast<int>(c.m);
  EXPECT_EQ(r.getArray().size(), 11u);
  EXPECT_EQ(r.ToString(), "[0-10]");
  EXPECT_EQ(r.name(), "unnamed");
  // Bounds given in reverse are put in order, so 3 and 1 still list 1, 2, 3.
  EXPECT_EQ(NumberRange(3, 1, "down").getArray(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ThrownMessage([] { NumberRange(4, 4); }), "Minimum and maximum cannot be equal!");
  EXPECT_EQ(ThrownMessage([&] { r.verify(1, static_cast<ComparisonMethod>(9)); }), "Bad comparison method!");
}

}  // namespace
