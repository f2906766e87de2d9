/*
 * Feeds pointer, touch, key and text events into the input system and checks the state seen frame
 * by frame. Events are injected between frames and show up when the next frame runs, so each test
 * injects, runs frames and then reads. Down, up and typed text last a single frame, while held
 * states stay until the release. Scripted input sends the same kinds of events at set times, with
 * a loop system noting the frame on which each one appears.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayHarness.h"
#include "engine/input/Input.h"
#include "engine/scene/Loop.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// One letter per frame for button 0: D down, U up, H held, '-' none; '+' down and up together.
std::string ButtonTrace() {
  bool d = Input::ButtonDown(0), u = Input::ButtonUp(0), h = Input::ButtonHeld(0);
  // Tested first, or a press and release in one frame would read as a plain press.
  if (d && u) return "+";
  if (d) return "D";
  if (u) return "U";
  return h ? "H" : "-";
}

TEST(Input, ButtonDownUpAndHeldLastTheRightFrames) {
  PlayHarness play;
  std::string trace;
  play.PointerDown({10, 20});
  for (int i = 0; i < 3; ++i) {
    play.RunFrames(1);
    trace += ButtonTrace();
  }
  play.PointerUp({12, 22});
  play.RunFrames(1);
  trace += ButtonTrace();
  play.RunFrames(1);
  trace += ButtonTrace();
  // A press and release inside one frame still shows both.
  play.PointerDown({1, 1});
  play.PointerUp({1, 1});
  play.RunFrames(1);
  trace += ButtonTrace();
  // Press, two frames held, release, one idle frame, then the press and release that share a
  // frame.
  EXPECT_EQ(trace, "DHHU-+");
  EXPECT_EQ(Input::PointerPosition(), (Vec3{1, 1, 0}));
  EXPECT_FALSE(Input::ButtonDown(5)) << "unknown buttons read as up";
}

TEST(Input, TouchPhasesFollowFingerEvents) {
  PlayHarness play;
  // Keeps the mouse from adding touches of its own. The setting outlives the harness as far as
  // this test can rely on, so it is switched back at the end.
  Input::SetMouseActsAsTouch(false);
  std::vector<TouchPhase> phases;
  auto step = [&] {
    play.RunFrames(1);
    // Cancelled stands in for no touch at all, so a finger lost too early shows up in the recorded
    // phases.
    phases.push_back(Input::TouchCount() ? Input::GetTouch(0).phase : TouchPhase::Cancelled);
  };
  Input::InjectTouch(7, TouchPhase::Began, {100, 100});
  step();
  // No event arrives before this frame, so the finger that began is now stationary.
  step();
  Input::InjectTouch(7, TouchPhase::Moved, {110, 100});
  step();
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{10, 0}));
  Input::InjectTouch(7, TouchPhase::Ended, {110, 100});
  step();
  // An ended touch stays readable for one frame and is gone on the next.
  play.RunFrames(1);
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Moved,
                                             TouchPhase::Ended}));
  Input::SetMouseActsAsTouch(true);
}

TEST(Input, MouseButtonZeroReportsAsOneTouch) {
  PlayHarness play;
  play.RunFrames(1);
  EXPECT_EQ(Input::TouchCount(), 0);
  play.PointerDown({5, 5});
  play.RunFrames(1);
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  play.PointerMove({6, 5});
  play.RunFrames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  play.PointerUp({6, 5});
  play.RunFrames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  play.RunFrames(1);
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST(Input, KeysAndTheBackKey) {
  PlayHarness play;
  Input::InjectKey(Key::W, true);
  play.RunFrames(1);
  EXPECT_TRUE(Input::KeyDown(Key::W));
  EXPECT_TRUE(Input::KeyHeld(Key::W));
  // Without a new event the key stays held, but its down state has passed.
  play.RunFrames(1);
  EXPECT_FALSE(Input::KeyDown(Key::W));
  EXPECT_TRUE(Input::KeyHeld(Key::W));
  Input::InjectKey(Key::W, false);
  play.RunFrames(1);
  EXPECT_TRUE(Input::KeyUp(Key::W));
  EXPECT_FALSE(Input::KeyHeld(Key::W));

  Input::InjectKey(Key::Escape, true);
  play.RunFrames(1);
  EXPECT_TRUE(Input::BackKeyDown());
  Key k;
  ASSERT_TRUE(KeyFromName("UpArrow", k));
  EXPECT_EQ(KeyName(k), "UpArrow");
  EXPECT_FALSE(KeyFromName("NoSuchKey", k));
}

TEST(Input, TypedTextOnlyWhileTextEntryIsOn) {
  PlayHarness play;
  // Text arriving before entry starts is dropped, not queued, since it does not appear after
  // StartTextEntry either.
  play.TypeText("ignored");
  play.RunFrames(1);
  EXPECT_EQ(Input::TypedText(), "");
  Input::StartTextEntry();
  play.TypeText("ă");
  play.TypeText("1");
  // Both pieces fall into one frame and are joined in the order typed.
  play.RunFrames(1);
  EXPECT_EQ(Input::TypedText(), "ă1");
  play.RunFrames(1);
  EXPECT_EQ(Input::TypedText(), "");
  Input::StopTextEntry();
}

TEST(ScriptedInput, ReplaysTimedEventsFrameExactly) {
  PlayHarness play;  // 60 frames per second
  std::vector<std::pair<long, std::string>> seen;
  // Watches after each frame because RunScript runs the frames itself. It refers to local
  // variables, so it is removed before they go out of scope.
  auto id = Loop::AddSystem(LoopPhase::AfterFrame, "watch", [&] {
    if (Input::ButtonDown(0)) seen.push_back({play.FramesRun(), "down"});
    if (Input::ButtonUp(0)) seen.push_back({play.FramesRun(), "up"});
    if (Input::KeyDown(Key::Escape)) seen.push_back({play.FramesRun(), "esc"});
    if (!Input::TypedText().empty()) seen.push_back({play.FramesRun(), Input::TypedText()});
  });
  Input::StartTextEntry();
  // The events are deliberately out of time order, and must still be played by time.
  ASSERT_TRUE(play.RunScript(R"({"events": [
    {"at": 0.5, "tapN": [0.5, 0.5]},
    {"at": 0.1, "key": "Escape"},
    {"at": 1.0, "text": "42"}]})"));
  Loop::RemoveSystem(id);
  Input::StopTextEntry();
  // The script starts at the first frame's clock time (1/60 s): events land on whole frames after it.
  std::vector<std::pair<long, std::string>> expected{{6, "esc"}, {30, "down"}, {31, "up"}, {60, "42"}};
  EXPECT_EQ(seen, expected);
  // The tapN values are fractions of the view, so 0.5 and 0.5 land in its centre.
  EXPECT_EQ(Input::PointerPosition(), (Vec3{640, 360, 0}));
}

TEST(ScriptedInput, BadScriptsAreRefusedWithTheEvent) {
  PlayHarness play;
  std::string error;
  EXPECT_FALSE(ScriptedInput::LoadText(R"({"events": [{"at": 1, "key": "Nope"}]})", &error));
  // Events are numbered from zero, so the message names the first one as event 0.
  EXPECT_NE(error.find("event 0"), std::string::npos);
  // In turn: an event without a time, a screenshot path that leaves its folder, and text that is
  // not JSON.
  EXPECT_FALSE(ScriptedInput::LoadText(R"({"events": [{"tap": [1, 2]}]})", &error));
  EXPECT_FALSE(ScriptedInput::LoadText(R"({"events": [{"at": 1, "screenshot": "../x.png"}]})", &error));
  EXPECT_FALSE(ScriptedInput::LoadText("not json", &error));
  EXPECT_FALSE(ScriptedInput::IsRunning());
}

}  // namespace

namespace {
TEST(Input, LosingFocusCancelsTouchesAndReleasesWhatIsHeld) {
  PlayHarness play;
  Input::InjectTouch(3, TouchPhase::Began, {10, 10});
  Input::InjectKey(Key::LeftArrow, true);
  play.PointerDown({10, 10});
  // Two frames take the key and button past their down frame, so they are plainly held when focus
  // goes.
  play.RunFrames(2);
  Input::InjectFocusLost();
  play.RunFrames(1);
  // The cancelled touch stays visible for this one frame, so code following the finger can react
  // to its end.
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Cancelled);
  EXPECT_TRUE(Input::ButtonUp(0));
  EXPECT_FALSE(Input::ButtonHeld(0));
  EXPECT_TRUE(Input::KeyUp(Key::LeftArrow));
  EXPECT_FALSE(Input::KeyHeld(Key::LeftArrow));
  play.RunFrames(1);
  EXPECT_EQ(Input::TouchCount(), 0);
}
}  // namespace
