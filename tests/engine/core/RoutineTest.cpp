/*
 * Drives coroutine routines through simulated frames and checks when they resume, finish or get
 * stopped. Routines are started on a Recorder component, which owns them, and the harness advances
 * the clock by 1/60 s a frame. Results come back through references passed as coroutine parameters
 * rather than captures: the parameters live in the coroutine frame, while the lambda object is
 * gone once the starting statement ends.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "Recorder.h"
#include "engine/time/Clock.h"

using namespace Engine;
using KivTest::Recorder;

namespace {

Recorder* host() { return World::Create("host")->Add<Recorder>(); }

TEST(Routine, GameSecondsStallAtTimeScaleZeroRealSecondsDoNot) {
  Testing::PlayHarness h;  // 60 frames per second
  bool game = false, real = false;
  auto* r = host();
  r->StartRoutine([](bool& done) -> Routine {
    co_await GameSeconds{0.5};
    done = true;
  }(game));
  r->StartRoutine([](bool& done) -> Routine {
    co_await RealSeconds{0.5};
    done = true;
  }(real));
  Clock::SetScale(0);
  // 31 frames are about 0.517 s, just past the 0.5 s wait. With scale 0 no game time passes, so
  // the game wait still has all of its 0.5 s left when the scale returns to 1.
  h.RunFrames(31);
  EXPECT_FALSE(game);
  EXPECT_TRUE(real);
  Clock::SetScale(1);
  h.RunFrames(31);
  EXPECT_TRUE(game);
}

TEST(Routine, WaitsResumeOnTheExpectedFrames) {
  Testing::PlayHarness h;
  std::vector<std::string> events;
  auto* r = host();
  auto frame = [] { return std::to_string(Clock::FrameCount()); };
  r->StartRoutine([](std::vector<std::string>& ev, auto fr) -> Routine {
    ev.push_back("start@" + fr());
    co_await NextFrame{};
    ev.push_back("next@" + fr());
    co_await GameSeconds{0.09};  // resumes on the 6th frame after, at 60 fps
    ev.push_back("seconds@" + fr());
    co_await FrameEnd{};
    ev.push_back("end@" + fr());
    co_await GameSeconds{0};  // a zero wait still yields to the next frame
    ev.push_back("zero@" + fr());
  }(events, frame));
  h.RunFrames(10);
  // The wait of 0.09 s begins at frame 1: five frames give 0.083 s, six give 0.1 s, so it ends at
  // frame 7. FrameEnd resumes later within that same frame, so the count stays 7.
  EXPECT_EQ(events, (std::vector<std::string>{"start@0", "next@1", "seconds@7", "end@7", "zero@8"}));
}

TEST(Routine, UntilWhileAndWaitingForAnotherRoutine) {
  Testing::PlayHarness h;
  int counter = 0;
  bool afterUntil = false, afterWhile = false, afterOther = false, nested = false;
  auto* r = host();
  auto other = r->StartRoutine([](int& c) -> Routine {
    for (int i = 0; i < 5; ++i) {
      ++c;
      co_await NextFrame{};
    }
  }(counter));
  r->StartRoutine([](int& c, bool& u, bool& w) -> Routine {
    co_await Until{[&] { return c >= 3; }};
    u = true;
    co_await While{[&] { return c < 5; }};
    w = true;
  }(counter, afterUntil, afterWhile));
  r->StartRoutine([](RoutineHandle o, bool& done, bool& inner) -> Routine {
    co_await o;
    auto child = [](bool& flag) -> Routine {
      co_await NextFrame{};
      flag = true;
    };
    co_await child(inner);
    done = true;
  }(other, afterOther, nested));
  h.RunFrames(3);
  // After three frames the counter has reached 3 but not 5, so Until has let go while While still
  // holds.
  EXPECT_TRUE(afterUntil);
  EXPECT_FALSE(afterWhile);
  h.RunFrames(5);
  EXPECT_TRUE(afterWhile);
  EXPECT_TRUE(nested);
  EXPECT_TRUE(afterOther);
  EXPECT_FALSE(other.IsRunning());
}

TEST(Routine, StoppedWithItsComponentAndExceptionsAreLogged) {
  Testing::PlayHarness h;
  int ticks = 0;
  auto* r = host();
  r->StartRoutine([](int& t) -> Routine {
    for (;;) {
      ++t;
      co_await NextFrame{};
    }
  }(ticks));
  r->StartRoutine([]() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }());
  // Both routines belong to the component; the one that throws is logged and dropped, leaving the
  // endless one.
  EXPECT_EQ(Routines::CountOwner(r->Key()), 2u);
  h.RunFrames(2);
  EXPECT_TRUE(h.Log().Has(LogLevel::Exception, "boom"));
  EXPECT_EQ(Routines::CountOwner(r->Key()), 1u);
  Destroy(r);
  // One frame lets the destruction take effect before the tick count is sampled.
  h.RunFrames(1);
  int at = ticks;
  h.RunFrames(3);
  EXPECT_EQ(ticks, at);
  EXPECT_EQ(Routines::Count(), 0u);
}

TEST(Routine, StopAllFromInsideARoutine) {
  Testing::PlayHarness h;
  int after = 0;
  auto* r = host();
  r->StartRoutine([](Recorder* self, int& a) -> Routine {
    co_await NextFrame{};
    self->StopAllRoutines();  // ends this very routine at its next wait
    ++a;
    co_await NextFrame{};
    ++a;
  }(r, after));
  h.RunFrames(4);
  // The first increment still runs because stopping does not cut a running body short; the second
  // lies behind the next wait and is never reached.
  EXPECT_EQ(after, 1);
  EXPECT_EQ(Routines::Count(), 0u);
}

}  // namespace
