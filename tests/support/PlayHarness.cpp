/*
 * Steps the engine one fixed frame at a time and turns a wait that runs out into a test failure.
 * The waiting and input helpers advance the engine through frame(), which also counts frames;
 * WaitUntil alone only sleeps. Construction and destruction both reset the loop, input and audio,
 * so one test's state does not leak into the next.
 */
#include "PlayHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/ScreenPoints.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"

namespace Engine::Testing {

PlayHarness::PlayHarness() : PlayHarness(Options{}) {}

// log_ is built before this body runs, so messages written during the resets are captured too.
PlayHarness::PlayHarness(Options options) : options_(options), log_(options.echoLog) {
  Engine::Log::MarkMainThread();
  Loop::ResetState();
  Input::Reset();
  Audio::Reset();
  Clock::SetFixedStep(options_.step);
  Scenes::SetBackgroundThreads(false);  // frame counts must not depend on thread timing
}

PlayHarness::~PlayHarness() {
  Loop::ResetState();
  Input::Reset();
  Audio::Reset();
  Clock::SetFixedStep(0);
  Scenes::SetBackgroundThreads(true);
}

bool PlayHarness::LoadScene(const std::string& name) {
  bool ok = Scenes::LoadNow(name);
  EXPECT_TRUE(ok) << "scene \"" << name << "\" could not be loaded";
  return ok;
}

void PlayHarness::frame() {
  Loop::RunFrame(options_.step);
  ++frames_;
}

void PlayHarness::RunFrames(long frames) {
  for (long i = 0; i < frames; ++i) frame();
}

void PlayHarness::RunSeconds(double gameSeconds) {
  // The slack absorbs rounding in the summed steps. At 1/60 s, a request for 0.5 s should take 30
  // frames, not a 31st because the clock reads a hair under 0.5.
  const double end = Clock::Time() + gameSeconds - 1e-9;
  long guard = 0;
  while (Clock::Time() < end) {
    frame();
    if (++guard > options_.frameCap) {
      ADD_FAILURE() << "RunSeconds(" << gameSeconds << ") hit the frame cap of " << options_.frameCap
                    << " frames (is the time scale 0?)";
      return;
    }
  }
}

bool PlayHarness::RunUntil(const std::function<bool()>& pred, const std::string& what, long maxFrames) {
  // A negative maxFrames selects the harness's cap; 0 means pred is tested once and no frame runs.
  const long cap = maxFrames >= 0 ? maxFrames : options_.frameCap;
  for (long i = 0; i < cap; ++i) {
    if (pred()) return true;
    frame();
  }
  // The loop tests before each frame, so this test catches a condition met by the last one. With a
  // cap of 2 the order is test, frame, test, frame, test.
  if (pred()) return true;
  ADD_FAILURE() << "gave up waiting for " << what << " after " << cap << " frames";
  return false;
}

bool PlayHarness::AwaitWork(const std::function<bool()>& pred, const std::string& what, double wallSeconds) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + duration<double>(wallSeconds);
  while (!pred()) {
    if (steady_clock::now() >= deadline) {
      ADD_FAILURE() << "gave up waiting for " << what << " after " << wallSeconds << " s of wall time ("
                    << frames_ << " frames run in all)";
      return false;
    }
    frame();
    // Testing again skips the sleep when the frame itself met the condition. pred can therefore
    // run twice per pass and must tolerate repeated calls.
    if (!pred()) std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

bool WaitUntil(const std::function<bool()>& pred, const std::string& what, double wallSeconds) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + duration<double>(wallSeconds);
  while (!pred()) {
    if (steady_clock::now() >= deadline) {
      ADD_FAILURE() << "gave up waiting for " << what << " after " << wallSeconds << " s of wall time";
      return false;
    }
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

}  // namespace Engine::Testing

namespace Engine::Testing {

// Press and release get a frame each, so that Input sees them as two separate changes.
void PlayHarness::Tap(Vec2 screen) {
  Input::InjectButton(0, true, screen);
  frame();
  Input::InjectButton(0, false, screen);
  frame();
}

bool PlayHarness::TapObject(const std::string& path) {
  SceneObject* o = World::Find(path);
  if (!o) {
    ADD_FAILURE() << "no active object \"" << path << "\" to tap";
    return false;
  }
  // The point is worked out before the press frame, so a target that moves during the tap is not
  // followed.
  auto p = ScreenPoints::Of(*o);
  if (!p) {
    ADD_FAILURE() << "\"" << path << "\" has no place on screen (no camera?)";
    return false;
  }
  Tap(*p);
  return true;
}

// These three run no frame; a drag needs frames between the calls for its stages to arrive one by
// one.
void PlayHarness::PointerDown(Vec2 screen) { Input::InjectButton(0, true, screen); }
void PlayHarness::PointerMove(Vec2 screen) { Input::InjectMove(screen); }
void PlayHarness::PointerUp(Vec2 screen) { Input::InjectButton(0, false, screen); }

void PlayHarness::PressKey(Key key) {
  Input::InjectKey(key, true);
  frame();
  Input::InjectKey(key, false);
  frame();
}

void PlayHarness::TypeText(const std::string& utf8) { Input::InjectText(utf8); }

bool PlayHarness::RunScript(const std::string& json) {
  std::string error;
  if (!ScriptedInput::LoadText(json, &error)) {
    ADD_FAILURE() << "input script: " << error;
    return false;
  }
  // The default cap applies, so a script that needs more than frameCap frames fails the test.
  return RunUntil([] { return !ScriptedInput::IsRunning(); }, "the end of the input script");
}

}  // namespace Engine::Testing
