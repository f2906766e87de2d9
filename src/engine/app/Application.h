#pragma once
#include <string>
#include <vector>

namespace Engine {

// Boots the engine, opens the window, loads the first scene and runs frames until quit.
//   --headless            no visible window; fixed-step clock
//   --frames N            stop after N frames
//   --seconds S           stop after S seconds of game time
//   --screenshot DIR      write the last frame to DIR/last.png when stopping, and the input
//                         script's screenshots into DIR
//   --script FILE         replay an input script (taps, keys, screenshots; see ScriptedInput)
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
    std::vector<std::string> arguments;  // everything given on the command line
  };

  static Options ParseArguments(int argc, char** argv, Options defaults);
  static int Run(const Options& options);
  static const std::vector<std::string>& Arguments();
  // Replaces the arguments Run recorded (tests, embedding).
  static void SetArguments(std::vector<std::string> arguments);
};

}  // namespace Engine
