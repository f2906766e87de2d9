#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class Collider;
class SceneObject;
class UiButton;

// Plays the app as a small child would: taps, double taps, drags, holds, two-finger taps and keys
// at random (seeded, so a run can be repeated), mostly on what can be tapped in the current frame
// and now and then anywhere. It watches the run and stops it at the first finding:
//   - an error or exception in the log;
//   - a frame whose work (main-thread processor time) took longer than the frame limit;
//   - a dead end: a minute of game time in one scene in which no tap was answered (no sound, tween,
//     log line or scene change followed it);
//   - resident memory growing from one visit of the first scene to the next, over the run;
//   - objects piling up: a scene holding far more objects than its own high mark of its first minute.
// At the end it prints a report: scenes (and panels) visited and how often, taps per scene, games finished,
// peak memory, slowest frame; on a finding, also the scene, the seed and the last twenty inputs.
class Monkey {
 public:
  struct Options {
    double seconds = 60;       // game time to play
    std::uint64_t seed = 1;
    double frameLimitMs = 100;
    std::string reportFile;    // also written here when set
  };

  // Where the monkey may aim this frame: screen points (pixels, y up) with a weight each. The
  // default aims at every enabled collider under the main camera and every interactable UI button
  // on top at its centre.
  struct Target {
    Vec2 point;
    float weight = 1;
  };
  using TargetSource = std::function<void(std::vector<Target>&)>;
  static void SetTargets(TargetSource source);
  static void DefaultTargets(std::vector<Target>& out);
  // This frame's targets: from the source set, else the default.
  static void Targets(std::vector<Target>& out);
  // One thing the default would aim at: a collider's or a button's object and its screen point.
  struct Candidate {
    SceneObject& object;
    Vec2 point;
    Collider* collider = nullptr;  // one of the two is set
    UiButton* button = nullptr;
  };
  // A candidate's weight; 0 or less leaves it out.
  using Weigh = std::function<float(const Candidate&)>;
  // The default's candidates, each weighed by weigh (weight 1 each without it).
  static void CollectTargets(std::vector<Target>& out, const Weigh& weigh);
  // A point the monkey must not touch now (the product keeps it off a grown-up's question).
  using Refuse = std::function<bool(Vec2)>;
  static void SetRefuse(Refuse refuse);
  // An error line that is no finding (what a device without a network logs, for one).
  using Expected = std::function<bool(const std::string& text)>;
  static void SetExpectedErrors(Expected expected);
  // The panels open over the scene now (a settings panel, a grown-ups' question), the topmost
  // last: the report counts each one's openings, taps and time apart from its scene's.
  using Panels = std::function<void(std::vector<std::string>&)>;
  static void SetPanels(Panels panels);
  // A game counts as finished when this scene follows it (the product's closing scene).
  static void SetFinishScene(std::string scene, std::vector<std::string> games);

  static void Start(const Options& options);
  static bool IsRunning();
  // True once the run is over: its time played, or a finding.
  static bool Done();
  // Ends the run and prints the report; the exit code: 0 clean, 1 with a finding.
  static int Finish();
  // The wall time one frame's work took (the app's loop reports each frame).
  static void NoteFrame(double seconds);
  // What the run found, empty while clean.
  static const std::string& Finding();
};

}  // namespace Engine
