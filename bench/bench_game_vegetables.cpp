// The vegetable catcher at its busiest: the air full of throws, a vegetable bursting on its way to
// the bowl, a wrong thing puffing away and the celebration throw with the end effect, held still
// (game time stopped) so every frame draws the same. One whole frame, the drawing alone beside the
// same sprites and particles drawn by a bare SDL_RenderGeometry loop, the first (cold) load of the
// scene, and resident memory.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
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
#include "engine/scene/Resources.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "events/MouseEventType.h"
#include "games/vegetable_ninja/VegetableNinja.h"

namespace {

using Engine::SceneObject;
using KivUtils::Events::MouseEventType;

constexpr double kStep = 1.0 / 60.0;

struct Frozen {
  Frozen() { Engine::Clock::SetScale(0); }
  ~Frozen() { Engine::Clock::SetScale(1); }
  Frozen(const Frozen&) = delete;
  Frozen& operator=(const Frozen&) = delete;
};

void headlessEnvironment() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Engine::Log::SetConsoleEcho(false);
  if (!Engine::Window::IsOpen()) {
    Engine::Window::Options o;
    o.hidden = true;
    Engine::Window::Open(o);
  }
}

struct VegetableGame {
  bool ok = false;
  double startMegabytes = 0;
  double loadedMegabytes = 0;
  std::vector<KivBench::ScreenQuad> quads;

  static void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) Engine::Loop::RunFrame(kStep);
  }

  VegetableGame() {
    ok = setUp();
    KivBench::ClearSceneAtExit();
  }

  bool setUp() {
    headlessEnvironment();
    Engine::Loop::ResetState();
    Engine::Clock::SetFixedStep(kStep);
    Engine::Random::Seed(7);
    startMegabytes = KivBench::ResidentMegabytes();
    if (!Engine::Scenes::LoadNow("cap1game11")) return false;
    Engine::Loop::RunFrame(kStep);
    auto* game = Engine::World::FindComponent<VegetableNinja>();
    if (!game) return false;
    // Throws close together, as after a while of play.
    game->spawnElementTimeMin = 0.3f;
    run(6);
    auto tapped = [&](bool vegetable) {
      for (auto* e : game->Elements())
        if (std::abs(e->transform().Position().x) < 6 && VegetableNinja::IsVegetable(*e) == vegetable) {
          game->ElementClicked(e, MouseEventType::CLICK);
          return true;
        }
      return false;
    };
    bool wrong = false, right = false;
    for (int f = 0; f < 1200 && !(wrong && right); ++f) {
      if (!wrong) wrong = tapped(false);
      if (wrong && !right) right = tapped(true);
      Engine::Loop::RunFrame(kStep);
    }
    if (!wrong || !right) return false;
    game->toAsk = 1;  // the vegetable in the air fills the bowl: the celebration throw follows
    if (!Engine::Spawn(game->endGameEffect, nullptr)) return false;
    run(0.35);
    Frozen frozen;
    Engine::Loop::RunFrame(kStep);
    loadedMegabytes = KivBench::ResidentMegabytes();
    quads = KivBench::SceneQuads();
    return true;
  }
};

VegetableGame& vegetableGame() {
  static VegetableGame* g = new VegetableGame;
  return *g;
}

// The first load of the scene: its file, templates, pictures and animations read, decoded and built.
void BM_GameVegetables_ColdLoad(benchmark::State& state) {
  headlessEnvironment();
  for (auto _ : state) {
    state.PauseTiming();
    Engine::Loop::ResetState();
    Engine::Resources::Clear();
    Engine::ObjectTemplate::ClearCache();
    state.ResumeTiming();
    if (!Engine::Scenes::LoadNow("cap1game11")) return state.SkipWithError("the game scene did not come up (content built?)");
    Engine::Loop::RunFrame(kStep);  // its first frame: starts, the throwing routine, drawing
  }
  Engine::Loop::ResetState();
}
BENCHMARK(BM_GameVegetables_ColdLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
KIV_BENCH_TARGET("BM_GameVegetables_ColdLoad/iterations:3", 50000);

void BM_GameVegetables_Frame(benchmark::State& state) {
  VegetableGame& g = vegetableGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  Frozen frozen;
  for (auto _ : state) {
    Engine::Loop::RunFrame(kStep);
    SDL_RenderFlush(Engine::Window::Renderer());
  }
  KivBench::CountFrames(state);
  state.counters["draw_calls"] = static_cast<double>(Engine::FrameRenderer::LastFrame().drawCalls);
  state.counters["quads"] = static_cast<double>(Engine::FrameRenderer::LastFrame().quads);
}
BENCHMARK(BM_GameVegetables_Frame)->Unit(benchmark::kMicrosecond);
KIV_BENCH_TARGET("BM_GameVegetables_Frame", 4000);

void BM_GameVegetables_Draw(benchmark::State& state) {
  VegetableGame& g = vegetableGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  for (auto _ : state) {
    Engine::FrameRenderer::DrawFrame();
    SDL_RenderFlush(Engine::Window::Renderer());
  }
  KivBench::CountFrames(state);
}
BENCHMARK(BM_GameVegetables_Draw)->Unit(benchmark::kMicrosecond);

// Reference: the same quads, one SDL_RenderGeometry call per run of one texture, after a clear.
void BM_GameVegetables_BareSdl(benchmark::State& state) {
  VegetableGame& g = vegetableGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  KivBench::BareQuadDrawer drawer;
  long calls = 0;
  for (auto _ : state) calls += drawer.Draw(Engine::Window::Renderer(), g.quads, {153, 217, 242, 255});
  KivBench::CountFrames(state);
  state.counters["quads"] = static_cast<double>(g.quads.size());
  state.counters["draw_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameVegetables_BareSdl)->Unit(benchmark::kMicrosecond);
KIV_BENCH_COMPARE("BM_GameVegetables_Draw", "BM_GameVegetables_BareSdl", 1.2);

// Resident memory with the game loaded at its busiest, in megabytes (target: 150).
void BM_GameVegetables_ResidentMemory(benchmark::State& state) {
  VegetableGame& g = vegetableGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  for (auto _ : state) benchmark::DoNotOptimize(g.loadedMegabytes);
  state.counters["resident_MB"] = g.loadedMegabytes;
  state.counters["game_MB"] = g.loadedMegabytes - g.startMegabytes;
  state.counters["within_150_MB"] = g.loadedMegabytes <= 150 ? 1 : 0;
}
BENCHMARK(BM_GameVegetables_ResidentMemory)->Iterations(1);

}  // namespace
