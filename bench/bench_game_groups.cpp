// The groups-around-the-number games (both variants) at their busiest: every group turning and
// the end celebration at its fullest. The first (cold) load of the scene, one headless frame
// (everything but the pixels), the drawing alone in a hidden window beside the same sprites and
// particles drawn by a bare SDL_RenderGeometry loop, and resident memory with the game loaded.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Compare.h"
#include "GameBench.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "games/rotating_around_number/RotatingAroundNumberBase.h"

namespace {

using Engine::SceneObject;

constexpr double kStep = 1.0 / 60.0;

// Two celebrations overlapping by half their life, renewed as they age: the screen stays as full
// as at the end of a game, without the game's own effect (whose end would leave the scene).
class Celebrations {
 public:
  explicit Celebrations(Engine::TemplateRef effect) : effect_(std::move(effect)) {}
  void Step(long frame) {
    if (frame % 36 != 0) return;
    if (live_.size() == 2) {
      if (SceneObject* old = live_.front().Get()) Engine::Destroy(old);
      live_.erase(live_.begin());
    }
    live_.emplace_back(Engine::Spawn(*effect_, Engine::Vec3{}));
  }

 private:
  Engine::TemplateRef effect_;
  std::vector<Engine::Handle<SceneObject>> live_;
};

struct Game {
  std::string scene;
  bool ok = false;
  double coldLoadMs = 0;       // the scene's first load in this process
  double startMegabytes = 0;   // the process before the scene
  double loadedMegabytes = 0;  // with the game loaded and celebrating, headless
  RotatingAroundNumberBase* game = nullptr;
  std::unique_ptr<Celebrations> celebrations;
  long frame = 0;
  unsigned quadsGeneration = 0;
  std::vector<KivBench::ScreenQuad> quads;  // what the frame draws, for the bare loop

  explicit Game(std::string name) : scene(std::move(name)) { build(true); }

  // Another benchmark may have reset the engine since: the scene comes up again (warm).
  bool alive() const { return ok && Engine::World::FindComponent<RotatingAroundNumberBase>() == game; }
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
    Engine::Clock::SetFixedStep(kStep);
    Engine::Random::Seed(7);
    quads.clear();
    if (cold) startMegabytes = KivBench::ResidentMegabytes();
    const auto t0 = std::chrono::steady_clock::now();
    if (!Engine::Scenes::LoadNow(scene)) return;
    if (cold) coldLoadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    Engine::Loop::RunFrame(kStep);
    game = Engine::World::FindComponent<RotatingAroundNumberBase>();
    if (!game) return;
    // The carousel up to speed.
    for (int f = 0; f < 60 * 3; ++f) Engine::Loop::RunFrame(kStep);
    celebrations = std::make_unique<Celebrations>(game->endGameEffect);
    for (int f = 0; f < 90; ++f) step();
    if (cold) loadedMegabytes = KivBench::ResidentMegabytes();
    ok = true;
    static bool once = [] {
      KivBench::ClearSceneAtExit();
      return true;
    }();
    (void)once;
  }
  void step() {
    celebrations->Step(frame++);
    Engine::Loop::RunFrame(kStep);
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
      quads = KivBench::SceneQuads();
      quadsGeneration = Engine::Window::Generation();
    }
  }
};

Game& game(const std::string& scene) {
  static std::vector<std::unique_ptr<Game>> games;
  for (auto& g : games)
    if (g->scene == scene) {
      g->ensure();
      return *g;
    }
  games.push_back(std::make_unique<Game>(scene));
  return *games.back();
}

void coldLoad(benchmark::State& state, const std::string& scene) {
  Game& g = game(scene);
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  for (auto _ : state) state.SetIterationTime(g.coldLoadMs / 1000.0);
  state.counters["cold_load_ms"] = g.coldLoadMs;
  state.counters["within_50_ms"] = g.coldLoadMs <= 50 ? 1 : 0;
}

// One headless frame of the game: input, routines, tweens, the carousel, particles.
void frame(benchmark::State& state, const std::string& scene) {
  Game& g = game(scene);
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  // A window another benchmark left open would add its drawing to every frame.
  if (Engine::Window::IsOpen()) Engine::Window::Close();
  for (auto _ : state) g.step();
  KivBench::CountFrames(state);
}

// The drawing alone, of the frame the bare loop copies.
void draw(benchmark::State& state, const std::string& scene) {
  Game& g = game(scene);
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  g.openWindow();
  for (auto _ : state) {
    Engine::FrameRenderer::DrawFrame();
    SDL_RenderFlush(Engine::Window::Renderer());
  }
  KivBench::CountFrames(state);
  state.counters["draw_calls"] = static_cast<double>(Engine::FrameRenderer::LastFrame().drawCalls);
  state.counters["quads"] = static_cast<double>(Engine::FrameRenderer::LastFrame().quads);
}

// Reference: the same quads, one SDL_RenderGeometry call per run of one texture, after a clear.
void bareSdl(benchmark::State& state, const std::string& scene) {
  Game& g = game(scene);
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  g.openWindow();
  if (g.quads.empty()) return state.SkipWithError("the frame has no quads to draw");
  KivBench::BareQuadDrawer drawer;
  long calls = 0;
  for (auto _ : state) calls += drawer.Draw(Engine::Window::Renderer(), g.quads, {191, 230, 255, 255});
  KivBench::CountFrames(state);
  state.counters["quads"] = static_cast<double>(g.quads.size());
  state.counters["draw_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}

// Resident memory with the game scene loaded, celebrating and drawn, in megabytes (target: 150).
void residentMemory(benchmark::State& state, const std::string& scene) {
  Game& g = game(scene);
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  g.openWindow();
  Engine::FrameRenderer::DrawFrame();
  double drawn = 0;
  for (auto _ : state) drawn = KivBench::ResidentMegabytes();
  state.counters["resident_MB"] = drawn;
  state.counters["headless_MB"] = g.loadedMegabytes;
  state.counters["before_scene_MB"] = g.startMegabytes;
  state.counters["within_150_MB"] = drawn <= 150 ? 1 : 0;
}

// Both variants, one after the other: every benchmark of the first before the second loads.
const bool registered = [] {
  for (const auto& [name, scene] : {std::pair<std::string, std::string>{"Groups", "cap1game14"},
                                    std::pair<std::string, std::string>{"GroupsPlain", "cap1game15"}}) {
    const std::string s = scene;
    const std::string base = "BM_Game" + name + "_";
    benchmark::RegisterBenchmark((base + "ColdLoad").c_str(), [s](benchmark::State& st) { coldLoad(st, s); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((base + "Frame").c_str(), [s](benchmark::State& st) { frame(st, s); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((base + "Draw").c_str(), [s](benchmark::State& st) { draw(st, s); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((base + "BareSdl").c_str(), [s](benchmark::State& st) { bareSdl(st, s); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((base + "ResidentMemory").c_str(), [s](benchmark::State& st) { residentMemory(st, s); })
        ->Iterations(1);
  }
  return true;
}();

}  // namespace

KIV_BENCH_TARGET("BM_GameGroups_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameGroups_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameGroups_Draw", "BM_GameGroups_BareSdl", 1.2);
KIV_BENCH_TARGET("BM_GameGroupsPlain_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameGroupsPlain_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameGroupsPlain_Draw", "BM_GameGroupsPlain_BareSdl", 1.2);
