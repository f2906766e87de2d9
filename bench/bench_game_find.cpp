// The find-the-animals game: its first load from nothing cached, and the game at its busiest: five
// animals found, the sixth card flying to its silhouette out of a burst of sparkles, a wrong card's
// puff and the end celebration in the air, held still (game time stopped) so every frame draws the
// same. One whole frame, the drawing alone beside the same sprites and particles drawn by a bare
// SDL_RenderGeometry loop, and resident memory with the game loaded.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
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
#include "games/find_the_animals/FindTheAnimals.h"

namespace {

using Engine::SceneObject;
using KivUtils::Events::MouseEventType;
using KivUtils::Visual::ObjectSequence;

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

template <typename P>
bool runUntil(P pred, double seconds = 10) {
  for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
    if (pred()) return true;
    Engine::Loop::RunFrame(kStep);
  }
  return pred();
}

struct FindGame {
  bool ok = false;
  double startMegabytes = 0;
  double loadedMegabytes = 0;
  std::vector<KivBench::ScreenQuad> quads;

  FindGame() {
    ok = setUp();
    KivBench::ClearSceneAtExit();
  }

  static ObjectSequence* card(FindTheAnimals* g, int i) { return g->rightSideAnimals[static_cast<std::size_t>(i)].Get(); }

  bool setUp() {
    headlessEnvironment();
    Engine::Loop::ResetState();
    Engine::Clock::SetFixedStep(kStep);
    Engine::Random::Seed(7);
    startMegabytes = KivBench::ResidentMegabytes();
    if (!Engine::Scenes::LoadNow("cap1game4")) return false;
    Engine::Loop::RunFrame(kStep);
    FindTheAnimals* g = Engine::World::FindComponent<FindTheAnimals>();
    if (!g || g->rightSideAnimals.size() < 2) return false;
    for (int q = 0; q < 6; ++q) {
      if (!runUntil([g] { return g->CanClick(); })) return false;
      const int right = g->GoodRightAnimalIndex();
      if (q == 5) {
        g->RightSideAnimalClicked(card(g, right == 0 ? 1 : 0), MouseEventType::CLICK);
        g->RightSideAnimalClicked(card(g, right), MouseEventType::CLICK);
        break;
      }
      g->RightSideAnimalClicked(card(g, right), MouseEventType::CLICK);
      if (!runUntil([g] { return !g->CanClick() && g->AskedPicture()->ActiveSelf(); })) return false;
    }
    if (!Engine::Spawn(g->endGameEffect, nullptr)) return false;
    for (int f = 0; f < 24; ++f) Engine::Loop::RunFrame(kStep);  // the card half way, the effects in the air
    Frozen frozen;
    Engine::Loop::RunFrame(kStep);
    loadedMegabytes = KivBench::ResidentMegabytes();
    quads = KivBench::SceneQuads();
    return true;
  }
};

FindGame& findGame() {
  static FindGame* g = new FindGame;
  return *g;
}

// The scene's first load with nothing cached (pictures, sounds, templates): building it and its
// first frame, drawn. Runs before the busiest frame is set up.
void BM_GameFind_ColdLoad(benchmark::State& state) {
  headlessEnvironment();
  for (auto _ : state) {
    Engine::Loop::ResetState();
    Engine::Resources::Clear();
    Engine::ObjectTemplate::ClearCache();
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = Engine::Scenes::LoadNow("cap1game4");
    if (loaded) Engine::Loop::RunFrame(kStep);
    SDL_RenderFlush(Engine::Window::Renderer());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!loaded) return state.SkipWithError("the game scene did not load (content built?)");
  }
  Engine::Loop::ResetState();
}
BENCHMARK(BM_GameFind_ColdLoad)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
KIV_BENCH_TARGET("BM_GameFind_ColdLoad", 50000);

// One frame of the game: input, routines, tweens, animations, particles, drawing.
void BM_GameFind_Frame(benchmark::State& state) {
  FindGame& g = findGame();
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
BENCHMARK(BM_GameFind_Frame)->Unit(benchmark::kMicrosecond);
KIV_BENCH_TARGET("BM_GameFind_Frame", 4000);

// The drawing alone, of the frame the bare loop copies.
void BM_GameFind_Draw(benchmark::State& state) {
  FindGame& g = findGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  for (auto _ : state) {
    Engine::FrameRenderer::DrawFrame();
    SDL_RenderFlush(Engine::Window::Renderer());
  }
  KivBench::CountFrames(state);
}
BENCHMARK(BM_GameFind_Draw)->Unit(benchmark::kMicrosecond);

// Reference: the same quads, one SDL_RenderGeometry call per run of one texture, after a clear.
void BM_GameFind_BareSdl(benchmark::State& state) {
  FindGame& g = findGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  if (g.quads.empty()) return state.SkipWithError("the busiest frame has nothing to draw");
  KivBench::BareQuadDrawer drawer;
  long calls = 0;
  for (auto _ : state) calls += drawer.Draw(Engine::Window::Renderer(), g.quads, {143, 217, 255, 255});
  KivBench::CountFrames(state);
  state.counters["quads"] = static_cast<double>(g.quads.size());
  state.counters["draw_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameFind_BareSdl)->Unit(benchmark::kMicrosecond);
KIV_BENCH_COMPARE("BM_GameFind_Draw", "BM_GameFind_BareSdl", 1.2);

// Resident memory with the game loaded at its busiest, in megabytes (target: 150).
void BM_GameFind_ResidentMemory(benchmark::State& state) {
  FindGame& g = findGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  for (auto _ : state) benchmark::DoNotOptimize(g.loadedMegabytes);
  state.counters["resident_MB"] = g.loadedMegabytes;
  state.counters["game_MB"] = g.loadedMegabytes - g.startMegabytes;
  state.counters["within_150_MB"] = g.loadedMegabytes <= 150 ? 1 : 0;
}
BENCHMARK(BM_GameFind_ResidentMemory)->Iterations(1);

}  // namespace
