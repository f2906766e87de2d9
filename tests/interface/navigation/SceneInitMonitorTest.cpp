/*
 * Checks the component that says when a new scene is ready to be shown. Readiness comes from a
 * fixed delay in game time or from an InitDone call, and a routine waiting for it may give up
 * after a timeout in real time. The tests set the clock scale to zero to tell the two kinds of
 * time apart.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "engine/core/World.h"
#include "engine/time/Clock.h"
#include "interface/navigation/SceneInitMonitor.h"

using namespace Engine;
using KivUtils::Interface::SceneInitMonitor;

namespace {

// The object stays inactive until both values are set, because the monitor checks its settings and
// publishes itself on activation.
SceneInitMonitor* monitor(float fixedDelay, float timeout) {
  SceneObject* o = World::Create("Monitor");
  o->SetActive(false);
  auto* m = o->Add<SceneInitMonitor>();
  m->FixedDelay = fixedDelay;
  m->Timeout = timeout;
  o->SetActive(true);
  return m;
}

TEST(SceneInitMonitor, FixedDelayRunsInGameTimeOnly) {
  Testing::PlayHarness h;
  auto* m = monitor(2, 0);
  EXPECT_EQ(SceneInitMonitor::Instance(), m);
  Clock::SetScale(0);
  // 180 frames are 3 s of real time, longer than the delay of 2 s, but game time stands still.
  h.RunFrames(180);
  EXPECT_FALSE(m->IsInitDone());
  Clock::SetScale(1);
  h.RunSeconds(1.9);
  EXPECT_FALSE(m->IsInitDone());
  // 1.9 s and 0.2 s make 2.1 s, just past the delay.
  h.RunSeconds(0.2);
  EXPECT_TRUE(m->IsInitDone());
}

TEST(SceneInitMonitor, WaitOverridesTimeoutAndGivesUpInRealTime) {
  Testing::PlayHarness h;
  auto* m = monitor(0, 10);
  int timedOut = 0;
  m->TimedOut.Subscribe([&] { ++timedOut; });
  bool ended = false;
  // The lambda captures nothing on purpose. Parameters are copied into the coroutine, whereas
  // captures would die with the temporary lambda while the routine is still waiting.
  m->StartRoutine([](SceneInitMonitor* mon, bool& e) -> Routine {
    co_await mon->WaitForInitDone(5);
    e = true;
  }(m, ended));
  EXPECT_TRUE(h.Log().Contains("Arg timeout 5 overrides pre filled Timeout 10"));
  EXPECT_TRUE(h.Log().Contains("Waiting for scene to initialize (Monitor)"));
  Clock::SetScale(0);  // paused game time: the timeout still runs out
  // Five seconds are 300 frames: after 298 the wait still holds, and three more carry it past the
  // limit.
  h.RunFrames(60 * 5 - 2);
  EXPECT_FALSE(ended);
  h.RunFrames(3);
  EXPECT_TRUE(ended);
  EXPECT_EQ(timedOut, 1);
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "SceneInit timed out!"));
  // Giving up ends the wait but does not mark the scene as ready.
  EXPECT_FALSE(m->IsInitDone());
}

TEST(SceneInitMonitor, ReadyBeforeTheWaitEndsAfterOneFrame) {
  Testing::PlayHarness h;
  auto* m = monitor(0, 0);
  m->InitDone();
  bool ended = false;
  m->StartRoutine([](SceneInitMonitor* mon, bool& e) -> Routine {
    co_await mon->WaitForInitDone(0);
    e = true;
  }(m, ended));
  // Even a finished monitor makes the wait yield once, so the routine cannot end within
  // StartRoutine.
  EXPECT_FALSE(ended);
  h.RunFrames(1);
  EXPECT_TRUE(ended);
}

struct BadConfig {
  float fixedDelay, timeout;
  const char* message;
};

TEST(SceneInitMonitor, BadConfigurationIsRefusedAndNotPublished) {
  for (BadConfig c : {BadConfig{-1, 0, "Timeout must be positive!"}, BadConfig{0, -2, "Timeout must be positive!"},
                      BadConfig{1, 1, "FixedDelay and Timeout are mutually exclusive."}}) {
    Testing::PlayHarness h;
    auto* m = monitor(c.fixedDelay, c.timeout);
    EXPECT_TRUE(h.Log().Has(LogLevel::Exception, c.message)) << c.message;
    if (c.fixedDelay < 0 || c.timeout < 0) {
      EXPECT_NE(SceneInitMonitor::Instance(), m);
    }
  }
  Testing::PlayHarness h;
  auto* m = monitor(0, 0);
  EXPECT_THROW(m->SetTimeout(-1), std::invalid_argument);
  auto* second = monitor(0, 0);
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Multiple SceneInitMonitor instances detected! Overriding old instance!"));
  EXPECT_EQ(SceneInitMonitor::Instance(), second);
  // The first monitor does not take over again when its successor is destroyed, so the instance
  // becomes null.
  Destroy(&second->Object());
  h.RunFrames(1);
  EXPECT_EQ(SceneInitMonitor::Instance(), nullptr);
}

}  // namespace
