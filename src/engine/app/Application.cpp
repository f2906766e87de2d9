#include "engine/app/Application.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <random>
#include <thread>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/app/Monkey.h"
#include "engine/app/Platform.h"
#include "engine/app/Sessions.h"
#include "engine/audio/Audio.h"
#include "engine/events/Jobs.h"
#include "engine/io/Paths.h"
#include "engine/net/Http.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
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
// Folders of a fresh install for one run (the random player's, a replay's), under the temporary folder.
std::filesystem::path freshInstall(const std::string& prefix) {
  std::string pattern = (Paths::Temporary() / (prefix + "-XXXXXX")).string();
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
  cli.add_option("--record", o.recordFile, "Record the session into this file (for a bug report), offline and on a fixed step");
  cli.add_option("--replay", o.replayFile, "Play a recorded session back headless, then report the scene it ended in");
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
  if (!result.exitNow && cli.count("--scene")) o.requestedScene = o.firstScene;
  if (!result.exitNow && !o.replayFile.empty()) {
    // A replay takes everything from its file: whatever would change its course is refused.
    for (const char* other : {"--record", "--script", "--monkey", "--scene", "--seed", "--frames", "--seconds"}) {
      if (cli.count(other)) {
        std::cerr << "--replay takes its scene, seed and inputs from the file; it cannot go with " << other << "\n";
        result.exitNow = 2;
      }
    }
    std::string error;
    auto session = result.exitNow ? std::nullopt : SessionFile::Read(o.replayFile, error);
    if (!result.exitNow && !session) {
      std::cerr << "cannot replay " << o.replayFile << ": " << error << "\n";
      result.exitNow = 2;
    }
    if (session) {
      o.headless = true;
      o.seed = session->header.seed;
      if (!session->header.scene.empty()) o.firstScene = session->header.scene;
      o.requestedScene = session->header.scene;
      o.replay = std::make_shared<const Session>(std::move(*session));
    }
  }
  result.options = std::move(o);
  return result;
}

int Application::Run(const Options& o) {
  Log::MarkMainThread();
  args() = o.arguments;
  Random::SeedFromTime();
  const bool monkey = o.monkeySeconds > 0;
  // The random player plays a fresh install: it clears no child's saved progress, and runs side
  // by side share no files.
  const std::filesystem::path monkeyHome = monkey ? freshInstall("kiv-monkey") : std::filesystem::path();
  const bool recording = !o.recordFile.empty();
  const Session* replay = o.replay.get();
  SessionHeader header;
  // The replay's own folders go with it, whichever way the run ends.
  struct Home {
    std::filesystem::path path;
    ~Home() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } home;
  std::filesystem::path& replayHome = home.path;
  if (recording || replay) {
    // Everything a frame's outcome depends on is fixed: the step, the seed, the local time, the
    // saved files; scene loads and background work finish within their frame, and the network
    // is off (offline both times).
    if (replay) {
      header = replay->header;
    } else {
      header.app = Platform::VersionText();
      header.seed = o.seed ? o.seed : std::random_device{}() | 1u;
      header.scene = o.requestedScene;
      header.clockStart = static_cast<std::int64_t>(std::time(nullptr));
      header.utcOffset = SessionState::UtcOffset(static_cast<std::time_t>(header.clockStart));
      header.drawEvery = monkey ? 10 : 1;
      header.state = SessionState::Collect(Paths::PersistentData(), o.keepInState);
    }
    if (replay && header.app != Platform::VersionText())
      std::cerr << "note: the session was recorded by version " << header.app << ", this is " << Platform::VersionText()
                << "; the replay may go another way\n";
    Random::Seed(header.seed);
    SessionState::UseClock(header.clockStart, header.utcOffset);
    Scenes::SetBackgroundThreads(false);
    Jobs::SetThreaded(false);
    Http::SetOffline(true);
    Audio::SetFollowFrameClock(true);
  } else if (o.seed) {
    Random::Seed(o.seed);
  }
  if (replay) {
    // The recorded saved files, in folders of the replay's own: the machine's are never touched.
    std::string error;
    replayHome = freshInstall("kiv-replay");
    if (replayHome.empty()) error = "cannot make a folder for the replay in " + Paths::Temporary().string();
    else SessionState::Restore(replayHome / "data", header, error);
    if (!error.empty()) {
      std::cerr << "cannot replay " << o.replayFile << ": " << error << "\n";
      return 2;
    }
  }
  if (o.headless || monkey || replay) {
    // No display needed: SDL's offscreen driver still gives a renderer to draw into.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Clock::SetFixedStep(1.0 / 60.0);
  }
  if (recording || replay) Clock::SetFixedStep(replay ? header.step : 1.0 / 60.0);
  Window::Options wo;
  wo.title = o.title;
  wo.hidden = o.headless || monkey || replay;
  if (replay) {
    wo.width = header.width;
    wo.height = header.height;
  }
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

  int rc = 0;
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

  if (recording) {
    header.width = Screen::Width();
    header.height = Screen::Height();
    std::string error;
    if (!SessionRecorder::Start(o.recordFile, header, error)) {
      std::cerr << "cannot record: " << error << "\n";
      rc = 2;
      Loop::RequestQuit();
    } else {
      std::cout << "Recording the session into " << o.recordFile << " (seed " << header.seed << ")\n" << std::flush;
    }
  }
  if (replay) {
    Loop::SetDrawEvery(header.drawEvery);
    SessionReplay::Start(*replay);
  }

  // The script, the frame count and the game-time limit start with the scene they are meant for.
  bool counting = false;
  long firstFrame = 0;
  double firstTime = 0;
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
  // A recording in a window keeps the fixed step to the wall clock: the game neither races
  // ahead on a fast display nor catches up after a slow frame.
  auto paceFrom = last;
  long paced = 0;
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
    if (replay && SessionReplay::Done()) break;
    if (recording && !wo.hidden) {
      const auto due = paceFrom + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(++paced * header.step));
      const auto wall = clock::now();
      if (wall < due) {
        std::this_thread::sleep_until(due);
      } else if (wall - due > std::chrono::milliseconds(250)) {
        paceFrom = wall;
        paced = 0;
      }
    }
    if (counting && o.frames >= 0 && frames - firstFrame >= o.frames) break;
    if (counting && o.seconds >= 0 && Clock::Time() - firstTime >= o.seconds) break;
    if (!Clock::IsFixedStep() && !Window::Renderer()) SDL_Delay(1);
  }
  if (recording) SessionRecorder::Finish();
  if ((rc == 0 || monkey || replay) && !o.screenshotDir.empty()) {
    // The final state drawn once more, straight into the file.
    std::filesystem::path file = std::filesystem::path(o.screenshotDir) / "last.png";
    if (FrameRenderer::SaveScreenshot(file)) Log::Info("APP: screenshot written to " + file.string());
    else Log::Error("APP: could not write the screenshot " + file.string());
  }
  // The report after the last picture: a finding is easier to read beside it.
  if (monkey && rc == 0) rc = Monkey::Finish();
  if (replay && rc == 0) rc = SessionReplay::Finish(Loop::QuitRequested());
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
