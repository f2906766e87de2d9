#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "PlayHarness.h"
#include "engine/app/Monkey.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"

using namespace Engine;

namespace {

// A run is clean only once its time has been played: an app that closes early (a quit past the
// gate, a signal) is a finding, not a short clean run.
TEST(Monkey, ARunThatEndsBeforeItsTimeIsNotClean) {
  struct Case {
    double played;
    int exitCode;
    const char* finding;
  };
  for (const Case c : {Case{2, 1, "the app closed after 2 s of game time, before the run's 20 s"}, Case{21, 0, ""}}) {
    SCOPED_TRACE(c.played);
    Testing::PlayHarness h;
    Monkey::Options o;
    o.seconds = 20;
    o.seed = 3;
    Monkey::Start(o);
    h.RunSeconds(c.played);
    EXPECT_EQ(Monkey::Finish(), c.exitCode);
    EXPECT_EQ(Monkey::Finding(), c.finding);
  }
}

// A scene where no tap does anything is a dead end though the app logs on its own now and then
// (a save every half minute): a log line answers a tap only in the frames that handle it.
TEST(Monkey, LogLinesOfTheAppsOwnAreNoAnswerToATap) {
  Testing::PlayHarness h;
  Scenes::RegisterText("Still", R"({"objects": []})");
  ASSERT_TRUE(h.LoadScene("Still"));
  const Loop::SystemId ticks = Loop::AddSystem(LoopPhase::AfterFrame, "ticks", [] {
    if (Clock::FrameCount() % 1800 == 0) Log::Info("saved");
  });
  Monkey::Options o;
  o.seconds = 120;
  Monkey::Start(o);
  h.RunSeconds(100);
  EXPECT_EQ(Monkey::Finish(), 1);
  EXPECT_EQ(Monkey::Finding(), "a dead end: a minute in \"Still\" and no tap was answered");
  Loop::RemoveSystem(ticks);
  Scenes::Unregister("Still");
}

// The frame limit is for the window the run began with; at a bigger resolution chosen in the
// settings it grows with the pixels, as the headless drawing does.
TEST(Monkey, TheFrameLimitGrowsWithTheResolutionChosen) {
  struct Case {
    int width, height;
    double frameSeconds;
    const char* finding;
  };
  for (const Case c : {Case{1280, 720, 0.15, "a frame took 150 ms in \"Still\" (limit 100 ms at 1280x720)"},
                       Case{2560, 1440, 0.15, ""},
                       Case{2560, 1440, 0.45, "a frame took 450 ms in \"Still\" (limit 400 ms at 2560x1440)"}}) {
    SCOPED_TRACE(c.finding);
    Testing::PlayHarness h;
    Screen::SetSizeWithoutWindow(1280, 720);
    Scenes::RegisterText("Still", R"({"objects": []})");
    ASSERT_TRUE(h.LoadScene("Still"));
    Monkey::Options o;
    o.seconds = 20;
    Monkey::Start(o);
    Monkey::NoteFrame(0.001);  // the scene's first frame, not counted
    h.RunSeconds(2);
    Screen::SetSizeWithoutWindow(c.width, c.height);
    Monkey::NoteFrame(c.frameSeconds);
    EXPECT_EQ(Monkey::Finding(), c.finding);
    Monkey::Finish();
    Screen::SetSizeWithoutWindow(1280, 720);
    Scenes::Unregister("Still");
  }
}

// A scene that changes in the middle of a gesture gets no half of it, but what was held is let
// go: a finger or the button left down would stay down, and no later tap would be a tap.
TEST(Monkey, ASceneChangeLetsGoOfWhatIsHeld) {
  Testing::PlayHarness h;
  for (const char* name : {"Still", "Other"}) Scenes::RegisterText(name, R"({"objects": []})");
  ASSERT_TRUE(h.LoadScene("Still"));
  Monkey::Options o;
  o.seconds = 600;
  Monkey::Start(o);
  const Key keys[] = {Key::Escape, Key::Return, Key::LeftArrow, Key::RightArrow, Key::UpArrow, Key::DownArrow};
  auto holding = [&] {
    return Input::ButtonHeld(0) || Input::TouchCount() > 0 ||
           std::any_of(std::begin(keys), std::end(keys), [](Key k) { return Input::KeyHeld(k); });
  };
  int switches = 0;
  for (int frame = 0; frame < 20000 && switches < 20; ++frame) {
    h.RunFrames(1);
    if (!holding()) continue;
    ASSERT_TRUE(h.LoadScene(switches % 2 ? "Still" : "Other"));
    ++switches;
    h.RunFrames(4);
    EXPECT_FALSE(holding()) << "after scene change " << switches;
  }
  EXPECT_EQ(switches, 20);
  Monkey::Finish();
  for (const char* name : {"Still", "Other"}) Scenes::Unregister(name);
}

}  // namespace
