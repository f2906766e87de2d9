#pragma once
// One game scene held at its busiest for the game benchmarks: its first (cold) load, the switch to
// it after a preparation, a headless frame, its drawing beside a bare SDL loop of the same quads, and resident memory. Each game
// registers its five benchmarks with RegisterSceneBenchmarks; a game's scene comes up again when
// another benchmark has reset the engine since, and headless frames close a window another
// benchmark left open, so every figure is true in a whole kiv_bench run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Compare.h"
#include "GameBench.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Resources.h"
#include "engine/scene/ScenePreparation.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"

namespace KivBench {

// Brings a loaded game to its busiest moment; returns its end effect (empty: the scene is unfit)
// and the game component, whose life tells whether the scene is still up.
using SceneSetUp = std::function<Engine::TemplateRef(Engine::Handle<Engine::Component>& game)>;

using SceneObject = Engine::SceneObject;

constexpr double kSceneStep = 1.0 / 60.0;

// The calling thread's processor time: what the app's frame limit counts, without what other
// programs on a busy machine take.
inline double ThreadMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Frames paced at 60 Hz, as the loading screen or an introduction shows them, until the scene's
// pictures and sounds are prepared; the longest frame's work. False when it does not end.
inline bool PrepareScene(const std::string& scene, double& longestMs) {
  longestMs = 0;
  if (!Engine::ScenePreparation::Start(scene)) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Engine::ScenePreparation::IsReady(scene)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    const double t = ThreadMs();
    Engine::Loop::RunFrame(kSceneStep);
    const double took = ThreadMs() - t;
    longestMs = std::max(longestMs, took);
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(std::max(0.0, 16.7 - took) * 1000)));
  }
  return true;
}

// The switch as the app makes it after a preparation: the scene's load and its first frame, in a
// hidden window, from an empty scene, with nothing of it held before; in ms, negative when it fails.
inline double PreparedSwitchMs(const std::string& scene) {
  Engine::Resources::Clear();
  Engine::ObjectTemplate::ClearCache();
  if (!Engine::Window::IsOpen()) {
    Engine::Window::Options o;
    o.hidden = true;
    if (!Engine::Window::Open(o)) return -1;
  }
  Engine::Scenes::RegisterText("SceneBenchEmpty", R"({"objects": []})");
  double longest = 0;
  if (!Engine::Scenes::LoadNow("SceneBenchEmpty") || !PrepareScene(scene, longest)) return -1;
  const auto t0 = std::chrono::steady_clock::now();
  if (!Engine::Scenes::LoadNow(scene)) return -1;
  Engine::Loop::RunFrame(kSceneStep);
  const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  Engine::Loop::ResetState();
  Engine::Window::Close();
  return took;
}

// Two celebrations overlapping by half their life, renewed as they age: the screen stays as full
// as at the end of a game, without the game's own effect (whose end would leave the scene).
class SceneCelebrations {
 public:
  SceneCelebrations(Engine::TemplateRef effect, std::function<Engine::Vec3()> at) : effect_(std::move(effect)), at_(std::move(at)) {}
  void Step(long frame) {
    if (frame % 36 != 0) return;
    if (live_.size() == 2) {
      if (SceneObject* old = live_.front().Get()) Engine::Destroy(old);
      live_.erase(live_.begin());
    }
    live_.emplace_back(Engine::Spawn(*effect_, at_ ? at_() : Engine::Vec3{}));
  }

 private:
  Engine::TemplateRef effect_;
  std::function<Engine::Vec3()> at_;  // where they go off (none: the world's origin)
  std::vector<Engine::Handle<SceneObject>> live_;
};

// How a game differs from the others under the benchmarks.
struct SceneOptions {
  std::function<Engine::Vec3()> celebrateAt;  // none: the world's origin
  double appSeconds = 8;                      // game seconds the app runs for its memory figure
};

struct SceneGame {
  std::string scene;
  bool ok = false;
  double coldLoadMs = 0;      // the scene's first load, with no picture or sound held
  double preparedSwitchMs = 0;  // the switch to it after a preparation (PreparedSwitchMs)
  SceneSetUp setUp;
  SceneOptions options;
  Engine::Handle<Engine::Component> game;
  std::unique_ptr<SceneCelebrations> celebrations;
  long frame = 0;
  unsigned quadsGeneration = 0;
  std::vector<ScreenQuad> quads;  // what the frame draws, for the bare loop

  SceneGame(std::string name, SceneSetUp s, SceneOptions o)
      : scene(std::move(name)), setUp(std::move(s)), options(std::move(o)) {
    build(true);
  }

  // Another benchmark may have reset the engine since: the scene comes up again (warm).
  bool alive() const { return ok && game.Get() != nullptr; }
  void ensure() {
    if (!alive()) build(false);
  }

  void build(bool cold) {
    ok = false;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Engine::Log::SetConsoleEcho(false);
    Engine::Loop::ResetState();
    Engine::Clock::SetFixedStep(kSceneStep);
    Engine::Random::Seed(7);
    quads.clear();
    if (cold) {
      preparedSwitchMs = PreparedSwitchMs(scene);
      if (preparedSwitchMs < 0) return;
      Engine::Clock::SetFixedStep(kSceneStep);
      Engine::Random::Seed(7);
      Engine::Resources::Clear();  // what earlier benchmarks loaded is loaded again
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (!Engine::Scenes::LoadNow(scene)) return;
    if (cold) coldLoadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    Engine::Loop::RunFrame(kSceneStep);
    Engine::TemplateRef effect = setUp(game);
    if (!effect || !game) return;
    celebrations = std::make_unique<SceneCelebrations>(effect, options.celebrateAt);
    for (int f = 0; f < 90; ++f) step();
    ok = true;
    static bool once = [] {
      ClearSceneAtExit();
      return true;
    }();
    (void)once;
  }
  void step() {
    celebrations->Step(frame++);
    Engine::Loop::RunFrame(kSceneStep);
  }

  // The drawing benchmarks draw into a hidden window of the screen's size; the quads are taken
  // from the renderer the window has now.
  void openWindow() {
    if (!Engine::Window::IsOpen()) {
      Engine::Window::Options o;
      o.hidden = true;
      Engine::Window::Open(o);
    }
    if (quads.empty() || quadsGeneration != Engine::Window::Generation()) {
      Engine::FrameRenderer::DrawFrame();  // the pictures in the renderer
      quads = SceneQuads();
      quadsGeneration = Engine::Window::Generation();
    }
  }
};

inline std::vector<std::unique_ptr<SceneGame>>& games() {
  static std::vector<std::unique_ptr<SceneGame>> list;
  return list;
}

inline void coldLoad(benchmark::State& state, SceneGame& g) {
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  for (auto _ : state) state.SetIterationTime(g.coldLoadMs / 1000.0);
  state.counters["cold_load_ms"] = g.coldLoadMs;
  state.counters["prepared_switch_ms"] = g.preparedSwitchMs;
}

// One headless frame of the game: input, routines, tweens, the carousel, particles.
inline void frame(benchmark::State& state, SceneGame& g) {
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  // A window another benchmark left open would add its drawing to every frame.
  if (Engine::Window::IsOpen()) Engine::Window::Close();
  for (auto _ : state) g.step();
  CountFrames(state);
}

// The drawing alone, of the frame the bare loop copies.
inline void draw(benchmark::State& state, SceneGame& g) {
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  g.openWindow();
  for (auto _ : state) {
    Engine::FrameRenderer::DrawFrame();
    SDL_RenderFlush(Engine::Window::Renderer());
  }
  CountFrames(state);
  state.counters["draw_calls"] = static_cast<double>(Engine::FrameRenderer::LastFrame().drawCalls);
  state.counters["quads"] = static_cast<double>(Engine::FrameRenderer::LastFrame().quads);
}

// Reference: the same quads, one SDL_RenderGeometry call per run of one texture, after a clear.
inline void bareSdl(benchmark::State& state, SceneGame& g) {
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  g.openWindow();
  if (g.quads.empty()) return state.SkipWithError("the frame has no quads to draw");
  BareQuadDrawer drawer;
  long calls = 0;
  for (auto _ : state) calls += drawer.Draw(Engine::Window::Renderer(), g.quads, {191, 230, 255, 255});
  CountFrames(state);
  state.counters["quads"] = static_cast<double>(g.quads.size());
  state.counters["draw_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}

// The app's own resident memory in the game scene: `kiv --headless --scene X` run for some game
// seconds (off the network, so the start-up connectivity check stays on this machine), its peak
// as the system counts it when the process ends (target: 100 MB).
inline void appMemory(benchmark::State& state, const std::string& scene, double seconds) {
  AppRun run;
  for (auto _ : state) run = RunApp({"--headless", "--scene", scene, "--seconds", std::to_string(seconds)});
  if (!run.ok) return state.SkipWithError(run.error.c_str());
  state.counters["peak_resident_MB"] = run.peakMegabytes;
  state.counters["within_100_MB"] = run.peakMegabytes <= 100 ? 1 : 0;
}

// The game scene at its busiest, made on first use and again when another benchmark reset the
// engine since.
inline SceneGame& Scene(const std::string& scene, const SceneSetUp& setUp, const SceneOptions& options = {}) {
  for (auto& g : games())
    if (g->scene == scene) {
      g->ensure();
      return *g;
    }
  games().push_back(std::make_unique<SceneGame>(scene, setUp, options));
  return *games().back();
}

// The five benchmarks of one game scene, named "BM_Game" + name + "_ColdLoad" and so on.
inline bool RegisterSceneBenchmarks(const std::string& name, const std::string& scene, SceneSetUp setUp,
                                    SceneOptions options = {}) {
  const std::string base = "BM_Game" + name + "_";
  auto make = [scene, setUp, options]() -> SceneGame& { return Scene(scene, setUp, options); };
  benchmark::RegisterBenchmark((base + "ColdLoad").c_str(), [make](benchmark::State& st) { coldLoad(st, make()); })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((base + "Frame").c_str(), [make](benchmark::State& st) { frame(st, make()); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark((base + "Draw").c_str(), [make](benchmark::State& st) { draw(st, make()); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark((base + "BareSdl").c_str(), [make](benchmark::State& st) { bareSdl(st, make()); })
      ->Unit(benchmark::kMicrosecond);
  const double seconds = options.appSeconds;
  benchmark::RegisterBenchmark((base + "ResidentMemory").c_str(), [scene, seconds](benchmark::State& st) {
    appMemory(st, scene, seconds);
  })->Iterations(1)->Unit(benchmark::kMillisecond);
  Comparisons().push_back({base + "ResidentMemory/iterations:1", "", 100, "peak_resident_MB"});
  Comparisons().push_back({base + "ColdLoad/iterations:1/manual_time", "", 50, "prepared_switch_ms"});
  return true;
}

}  // namespace KivBench

