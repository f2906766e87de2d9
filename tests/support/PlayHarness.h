#pragma once
#include <functional>
#include <string>

#include "LogCapture.h"
#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace Engine::Testing {

// Drives the engine headless on a fixed-step clock: load scenes, run frames or seconds, run
// until a condition holds. Every run has a frame cap; reaching it fails the current test with
// a message naming what was awaited. Constructing one resets all engine state.
// Longest a test waits for work on another thread; generous, as sanitizers on a busy machine
// are many times slower than a bare build.
inline constexpr double kWorkDeadlineSeconds = 60;

// Waits in wall time, without running frames, until pred holds (work whose end the test can see
// directly, such as a task's done flag). False and a test failure naming what at the deadline.
bool WaitUntil(const std::function<bool()>& pred, const std::string& what,
               double wallSeconds = kWorkDeadlineSeconds);

class PlayHarness {
 public:
  struct Options {
    double step = 1.0 / 60.0;
    long frameCap = 60 * 60 * 5;  // five minutes of play
    bool echoLog = false;
  };
  PlayHarness();
  explicit PlayHarness(Options options);
  ~PlayHarness();
  PlayHarness(const PlayHarness&) = delete;
  PlayHarness& operator=(const PlayHarness&) = delete;

  // Loads a scene at once; false (the test failed) when it cannot be built.
  bool LoadScene(const std::string& name);
  void RunFrames(long frames);
  void RunSeconds(double gameSeconds);
  // Runs until pred holds (checked after every frame); false and a test failure at the cap.
  // For what the frames themselves bring about; work on another thread takes AwaitWork.
  bool RunUntil(const std::function<bool()>& pred, const std::string& what, long maxFrames = -1);
  // Runs frames until pred holds, for work on another thread (file copies, decoders, probes,
  // servers): its limit is wall time, so a slow or busy machine only waits longer. Between
  // frames it gives the worker a moment of the core. False and a test failure naming what at
  // the deadline. Game time keeps going while it waits: assert on what follows, not on frames.
  bool AwaitWork(const std::function<bool()>& pred, const std::string& what,
                 double wallSeconds = kWorkDeadlineSeconds);

  // Scripted input (screen pixels from the bottom-left). Injected events reach Input at the
  // next frame; Tap and PressKey run the two frames of press and release.
  void Tap(Vec2 screen);
  // Taps the screen point of a scene object (its renderer's centre, or its UI rectangle's);
  // false (and a test failure) when there is no such object.
  bool TapObject(const std::string& path);
  void PointerDown(Vec2 screen);
  void PointerMove(Vec2 screen);
  void PointerUp(Vec2 screen);
  void PressKey(Key key);
  void TypeText(const std::string& utf8);
  // Replays an input script (see ScriptedInput) to its end.
  bool RunScript(const std::string& json);

  long FramesRun() const { return frames_; }
  LogCapture& Log() { return log_; }
  const Options& GetOptions() const { return options_; }

 private:
  void frame();
  Options options_;
  LogCapture log_;
  long frames_ = 0;
};

}  // namespace Engine::Testing
