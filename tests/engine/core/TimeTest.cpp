/*
 * Checks game and real time, delayed calls and the random generator. The harness steps 1/60 s a
 * frame, so expected times follow from frame counts.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "Recorder.h"
#include "engine/random/Random.h"
#include "engine/time/Clock.h"
#include "engine/time/Timers.h"

using namespace Engine;

namespace {

TEST(Clock, ScaleAffectsGameTimeOnly) {
  Testing::PlayHarness h;
  h.RunFrames(60);
  EXPECT_NEAR(Clock::Time(), 1.0, 1e-9);
  Clock::SetScale(0.5f);
  h.RunFrames(60);
  // 60 frames at full speed give 1.0 s and 60 at half speed 0.5 s, while real time counts all 120
  // as 2.0 s.
  EXPECT_NEAR(Clock::Time(), 1.5, 1e-9);
  EXPECT_NEAR(Clock::RealTime(), 2.0, 1e-9);
  EXPECT_FLOAT_EQ(Clock::Delta(), 0.5f / 60);
  EXPECT_EQ(Clock::FrameCount(), 120u);
}

TEST(Timers, DelayedCallsFireOnceAndCanBeCancelled) {
  Testing::PlayHarness h;
  int fired = 0, cancelled = 0, owned = 0;
  CallAfter(0.5, [&] { ++fired; });
  TimerId id = CallAfter(0.5, [&] { ++cancelled; });
  auto* r = World::Create("owner")->Add<KivTest::Recorder>();
  r->CallAfter(0.5, [&] { ++owned; });
  EXPECT_TRUE(Timers::Cancel(id));
  // 29 frames are 0.483 s, just short of the delay; two more pass it.
  h.RunFrames(29);
  EXPECT_EQ(fired, 0);
  Destroy(r);  // its calls go with it
  h.RunFrames(2);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(owned, 0);
  h.RunFrames(60);
  EXPECT_EQ(fired, 1);
}

TEST(Random, RangesAndSeeding) {
  Random::Seed(42);
  std::vector<int> a;
  for (int i = 0; i < 200; ++i) a.push_back(Random::Range(0, 3));
  Random::Seed(42);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Random::Range(0, 3), a[static_cast<std::size_t>(i)]);
  EXPECT_EQ(*std::max_element(a.begin(), a.end()), 2);  // maximum excluded
  EXPECT_EQ(*std::min_element(a.begin(), a.end()), 0);
  // An empty range returns its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  // Unlike the integer form, the float range may return its maximum.
  for (int i = 0; i < 1000; ++i) {
    float f = Random::Range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 2.0f);
  }
}

}  // namespace
