/*
 * Checks the array helpers: shuffling, shuffling a second array in step with the first, comparing,
 * joining and printing. The shuffles are tied together by the static lastOrder, which randomize
 * and randomizeList fill and the SameOrder methods read, so a plain shuffle has to come first and
 * the lengths must match.
 */
#include <gtest/gtest.h>

#include "ThrownMessage.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "common/ArrayUtils.h"
#include "engine/random/Random.h"

using KivUtils::Common::ArrayUtils;

namespace {

using Engine::Testing::ThrownMessage;

TEST(ArrayUtils, ShuffleInStepAppliesTheSamePermutation) {
  // The order is static and outlives a test, so it is cleared to reach the state before any
  // shuffle.
  ArrayUtils::lastOrder.reset();
  std::vector<int> b{0, 1, 2, 3, 4, 5};
  EXPECT_EQ(ThrownMessage([&] { ArrayUtils::randomizeSameOrder(b); }),
            "You need to use randomize first to use randomizeSameOrder!");
  EXPECT_EQ(ThrownMessage([&] { ArrayUtils::randomizeListSameOrder(b); }),
            "You need to use randomize first to use randomizeListSameOrder!");

  std::vector<int> one{42};
  ArrayUtils::randomize(one);
  EXPECT_EQ(one, std::vector<int>{42});
  EXPECT_EQ(*ArrayUtils::lastOrder, std::vector<int>{0});

  for (std::uint64_t seed : {1u, 9u}) {
    Engine::Random::Seed(seed);
    std::vector<std::string> a{"a", "b", "c", "d", "e", "f"};
    ArrayUtils::randomizeList(a);
    std::vector<int> idx{0, 1, 2, 3, 4, 5};
    ArrayUtils::randomizeSameOrder(idx);
    // The indices went through the same shuffle, so idx[i] tells where the item now at i came
    // from: if idx[0] is 3, a[0] must be "d".
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], std::string(1, static_cast<char>('a' + idx[i])));
  }
  // The remembered order has six entries from the loop above, so two elements are refused.
  std::vector<int> shorter{1, 2};
  EXPECT_EQ(ThrownMessage([&] { ArrayUtils::randomizeSameOrder(shorter); }),
            "The given array needs to be same length as previously randomized array!");
  EXPECT_EQ(ThrownMessage([&] { ArrayUtils::randomizeListSameOrder(shorter); }),
            "The given list needs to be same length as previously randomized list!");
}

TEST(ArrayUtils, ComparisonsAndText) {
  std::vector<int> x{1, 1, 2}, y{1, 2, 2}, e;
  // Equal lengths and shared values are enough here: neither the order nor how often a value
  // occurs counts.
  EXPECT_TRUE(ArrayUtils::compareArrays(x, y));
  EXPECT_FALSE(ArrayUtils::compareOrderedArrays(x, y));
  EXPECT_TRUE(ArrayUtils::compareArrays(e, e));
  EXPECT_FALSE(ArrayUtils::compareArrays(x, std::vector<int>{1, 2}));
  // Repeats in the first list are kept, in its order.
  EXPECT_EQ(ArrayUtils::getCommonElements(std::vector<int>{3, 1, 1, 4}, std::vector<int>{1, 4}),
            (std::vector<int>{1, 1, 4}));
  EXPECT_TRUE(ArrayUtils::hasDuplicates(x));
  EXPECT_FALSE(ArrayUtils::hasDuplicates(e));
  EXPECT_EQ(ArrayUtils::Concat(x, y), (std::vector<int>{1, 1, 2, 1, 2, 2}));
  EXPECT_EQ(ArrayUtils::ArrayToString(std::vector<float>{1.5f, 2}), "1.5,2");
  EXPECT_EQ(ArrayUtils::ArrayToString(std::vector<std::string>{"a", "b"}, " | "), "a | b");
  Engine::Testing::LogCapture log;
  ArrayUtils::printList(std::vector<bool>{true, false});
  EXPECT_TRUE(log.Has(Engine::LogLevel::Info, "True,False"));
}

}  // namespace
