#include "engine/app/Application.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/app/Monkey.h"
#include "engine/audio/Audio.h"
#include "engine/events/Jobs.h"
#include "engine/input/Input.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"

namespace Engine {
namespace {
std::vector<std::string>& args() {
  static std::vector<std::string> a;
  return a;
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
// Folders of a fresh install for one run of the random player, under the temporary folder.
std::filesystem::path freshInstall() {
  std::string pattern = (Paths::Temporary() / "kiv-monkey-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const std::filesystem::path home(pattern);
  Paths::OverridePersistentData(home / "data");
  Paths::OverrideAppData(home / "config");
  Paths::OverrideDocuments(home / "documents");
  return home;
}
}  // namespace

const std::vector<std::string>& Application::Arguments() { return args(); }
void Application::SetArguments(std::vector<std::string> arguments) { args() = std::move(arguments); }

Application::Parsed Application::ParseArguments(int argc, char** argv, Options o) {
  Parsed result;
  for (int i = 0; i < argc; ++i) o.arguments.emplace_back(argv[i]);
  CLI::App cli(o.title + ": a children's learning app", argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "kiv");
  cli.add_flag("--headless", o.headless, "Run without a window or sound device, on a fixed 1/60 s step");
  cli.add_option("--scene", o.firstScene, "Start from this scene instead of \"" + o.firstScene + "\"");
  cli.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seconds", o.seconds, "Stop after this many seconds of game time")->check(CLI::NonNegativeNumber);
  cli.add_option("--script", o.scriptFile, "Play this input script (taps, keys, waits, screenshots)");
  cli.add_option("--screenshot", o.screenshotDir, "Write screenshots into this folder (last.png at the end)");
  cli.add_option("--monkey", o.monkeySeconds, "Play at random for this many seconds of game time, headless, then report")
      ->check(CLI::PositiveNumber);
  cli.add_option("--seed", o.seed, "Seed of the random draws (the monkey's and the games')");
  cli.add_option("--frame-limit", o.frameLimitMs, "With --monkey: the most main-thread processor time, in ms, a frame may take")
      ->check(CLI::PositiveNumber);
  cli.add_option("--monkey-report", o.monkeyReport, "With --monkey: also write the report into this file");
  cli.add_flag("--monkey-answers-gate", o.monkeyAnswersGate, "With --monkey: it may answer the grown-ups' question");
  std::vector<std::string> switches;
  cli.add_option("switches", switches, "Diagnostic switches (disable_connectivity)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << cli.help();
    result.exitNow = 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << e.what() << "\n\n" << cli.help();
    result.exitNow = 2;
  }
  result.options = std::move(o);
  return result;
}

int Application::Run(const Options& o) {
  Log::MarkMainThread();
  args() = o.arguments;
  Random::SeedFromTime();
  if (o.seed) Random::Seed(o.seed);
  const bool monkey = o.monkeySeconds > 0;
  // The random player plays a fresh install: it clears no child's saved progress, and runs side
  // by side share no files.
  const std::filesystem::path monkeyHome = monkey ? freshInstall() : std::filesystem::path();
  if (o.headless || monkey) {
    // No display needed: SDL's offscreen driver still gives a renderer to draw into.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Clock::SetFixedStep(1.0 / 60.0);
  }
  Window::Options wo;
  wo.title = o.title;
  wo.hidden = o.headless || monkey;
  if (!Window::Open(wo)) return 1;
  // Without a sound device the app runs silently; sound time still follows the frame clock.
  Audio::OpenDevice();
  auto pump = Loop::AddSystem(LoopPhase::Input, "window events", [] { Window::PumpEvents(); }, -100);
  FrameRenderer::Install();
  auto present = Loop::AddSystem(LoopPhase::Render, "present", [] {
    if (SDL_Renderer* r = Window::Renderer()) SDL_RenderPresent(r);
  }, 1000);

  if (!o.firstScene.empty() && !Scenes::LoadNow(o.firstScene)) {
    Log::Error("APP: the first scene \"" + o.firstScene + "\" could not be loaded");
  }

  if (!o.countFromScene.empty() && !Scenes::Exists(o.countFromScene)) {
    Log::Error("APP: there is no scene \"" + o.countFromScene + "\"");
    Loop::RemoveSystem(pump);
    Loop::RemoveSystem(present);
    Loop::ResetState();
    Audio::CloseDevice();
    Window::Close();
    SDL_Quit();
    return 2;
  }

  // The script, the frame count and the game-time limit start with the scene they are meant for.
  bool counting = false;
  long firstFrame = 0;
  double firstTime = 0;
  int rc = 0;
  auto startCounting = [&](long frame) {
    counting = true;
    firstFrame = frame;
    firstTime = Clock::Time();
    if (monkey) {
      Monkey::Options m;
      m.seconds = o.monkeySeconds;
      m.seed = o.seed ? o.seed : 1;
      m.frameLimitMs = o.frameLimitMs;
      m.reportFile = o.monkeyReport;
      Monkey::Start(m);
      Loop::SetDrawEvery(10);
    }
    if (o.scriptFile.empty()) return true;
    ScriptedInput::SetScreenshotFolder(o.screenshotDir.empty() ? std::string(".") : o.screenshotDir);
    return ScriptedInput::LoadFile(o.scriptFile);
  };

  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  long frames = 0;
  while (!Loop::QuitRequested()) {
    if (!counting && (o.countFromScene.empty() || Scenes::ActiveName() == o.countFromScene) &&
        !startCounting(frames)) {
      rc = 2;
      break;
    }
    auto now = clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    // The frame's work is the main thread's processor time: what other programs on a busy
    // machine take from it is not the app's.
    const double workStart = threadSeconds();
    Loop::RunFrame(dt);
    if (monkey) {
      Monkey::NoteFrame(threadSeconds() - workStart);
      if (Monkey::Done()) break;
    }
    ++frames;
    if (counting && o.frames >= 0 && frames - firstFrame >= o.frames) break;
    if (counting && o.seconds >= 0 && Clock::Time() - firstTime >= o.seconds) break;
    if (!Clock::IsFixedStep() && !Window::Renderer()) SDL_Delay(1);
  }
  if ((rc == 0 || monkey) && !o.screenshotDir.empty()) {
    // The final state drawn once more, straight into the file.
    std::filesystem::path file = std::filesystem::path(o.screenshotDir) / "last.png";
    if (FrameRenderer::SaveScreenshot(file)) Log::Info("APP: screenshot written to " + file.string());
    else Log::Error("APP: could not write the screenshot " + file.string());
  }
  // The report after the last picture: a finding is easier to read beside it.
  if (monkey && rc == 0) rc = Monkey::Finish();
  Loop::RemoveSystem(pump);
  Loop::RemoveSystem(present);
  Loop::ResetState();
  Jobs::Shutdown();
  Audio::CloseDevice();
  Window::Close();
  SDL_Quit();
  if (!monkeyHome.empty()) {
    // Kept after a finding: the log and the saved state are part of it.
    std::error_code ec;
    if (rc == 0) std::filesystem::remove_all(monkeyHome, ec);
    else std::cerr << "The random player's install (log, saved state): " << monkeyHome.string() << "\n";
  }
  return rc;
}

}  // namespace Engine
