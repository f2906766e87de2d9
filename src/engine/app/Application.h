#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct Session;

// Boots the engine, opens the window, loads the first scene and runs frames until quit.
//   --scene NAME          the first scene
//   --headless            no visible window; fixed-step clock
//   --frames N            stop after N frames
//   --seconds S           stop after S seconds of game time
//   --screenshot DIR      write the last frame to DIR/last.png when stopping, and the input
//                         script's screenshots into DIR
//   --script FILE         replay an input script (taps, keys, screenshots; see ScriptedInput)
//   --record FILE         record the session (inputs by frame, seed, saved state; see SessionFile)
//   --replay FILE         play a recorded session back headless and report its outcome
class Application {
 public:
  struct Options {
    std::string title = "KIV";
    std::string firstScene;
    bool headless = false;
    long frames = -1;
    double seconds = -1;
    std::string screenshotDir;
    std::string scriptFile;
    // When set, --frames, --seconds and the script count from the first frame of this scene
    // (a scene opened after the start-up scene, as the product does for --scene).
    std::string countFromScene;
    // --monkey SECONDS: random play for that much game time (headless, fixed step), then a report.
    double monkeySeconds = -1;
    std::uint64_t seed = 0;  // --seed: the monkey's and the game's random draws (0: from the time)
    double frameLimitMs = 100;
    std::string monkeyReport;
    bool monkeyAnswersGate = false;
    // The scene given with --scene (a recording keeps it; a replay sets it from the file).
    std::string requestedScene;
    std::string recordFile;
    std::shared_ptr<const Session> replay;  // --replay: the session read and checked
    std::string replayFile;
    // Which of the saved files (paths relative to the data folder) a recording keeps; all when unset.
    std::function<bool(const std::string& path)> keepInState;
    std::vector<std::string> arguments;  // everything given on the command line
  };

  struct Parsed {
    Options options;
    std::optional<int> exitNow;  // set for --help (0) and for a refused command line (2)
  };
  // Reads the command line; prints the usage for --help and, with it, the error for an unknown
  // option or a bad value.
  static Parsed ParseArguments(int argc, char** argv, Options defaults);
  static int Run(const Options& options);
  static const std::vector<std::string>& Arguments();
  // Replaces the arguments Run recorded (tests, embedding).
  static void SetArguments(std::vector<std::string> arguments);
};

}  // namespace Engine
