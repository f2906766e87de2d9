// The discover-the-jobs game: its first load from nothing cached, and the game at its busiest: the
// last job, its person cheering at the front, its tool flying in out of a burst of stars, a wrong
// tool's puff and the end celebration in the air, held still (game time stopped) so every frame draws
// the same. One whole frame, the drawing alone beside the same sprites and particles drawn by a bare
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
#include "games/discover_jobs/DiscoverJobs.h"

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

struct JobsGame {
  bool ok = false;
  double startMegabytes = 0;
  double loadedMegabytes = 0;
  std::vector<KivBench::ScreenQuad> quads;

  JobsGame() {
    ok = setUp();
    KivBench::ClearSceneAtExit();
  }

  bool setUp() {
    headlessEnvironment();
    Engine::Loop::ResetState();
    Engine::Clock::SetFixedStep(kStep);
    Engine::Random::Seed(7);
    startMegabytes = KivBench::ResidentMegabytes();
    if (!Engine::Scenes::LoadNow("cap1game8")) return false;
    Engine::Loop::RunFrame(kStep);
    DiscoverJobs* g = Engine::World::FindComponent<DiscoverJobs>();
    if (!g || g->jobHumans.size() < 2 || g->jobCircles.size() < 2) return false;
    auto other = [](const auto& row, int right) { return row[static_cast<std::size_t>(right == 0 ? 1 : 0)].Get(); };
    for (int q = 0; q < 6; ++q) {
      if (!runUntil([g] { return g->CanClickHuman(); })) return false;
      if (q == 5) g->JobHumanClicked(other(g->jobHumans, g->GoodJobIndex()), MouseEventType::CLICK);
      g->JobHumanClicked(g->jobHumans[static_cast<std::size_t>(g->GoodJobIndex())].Get(), MouseEventType::CLICK);
      if (!runUntil([g] { return g->CanClickCircle(); })) return false;
      if (q == 5) g->JobCircleClicked(other(g->jobCircles, g->GoodJobIndex()), MouseEventType::CLICK);
      g->JobCircleClicked(g->jobCircles[static_cast<std::size_t>(g->GoodJobIndex())].Get(), MouseEventType::CLICK);
      if (q < 5 && !runUntil([g, q] { return g->JobsAsked() > q + 1; })) return false;
    }
    if (!Engine::Spawn(g->endGameEffect, nullptr)) return false;
    for (int f = 0; f < 24; ++f) Engine::Loop::RunFrame(kStep);  // the tool half way, the effects in the air
    Frozen frozen;
    Engine::Loop::RunFrame(kStep);
    loadedMegabytes = KivBench::ResidentMegabytes();
    quads = KivBench::SceneQuads();
    return true;
  }
};

JobsGame& jobsGame() {
  static JobsGame* g = new JobsGame;
  return *g;
}

// The scene's first load with nothing cached (pictures, sounds, templates): building it and its
// first frame, drawn. Runs before the busiest frame is set up.
void BM_GameJobs_ColdLoad(benchmark::State& state) {
  headlessEnvironment();
  for (auto _ : state) {
    Engine::Loop::ResetState();
    Engine::Resources::Clear();
    Engine::ObjectTemplate::ClearCache();
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = Engine::Scenes::LoadNow("cap1game8");
    if (loaded) Engine::Loop::RunFrame(kStep);
    SDL_RenderFlush(Engine::Window::Renderer());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!loaded) return state.SkipWithError("the game scene did not load (content built?)");
  }
  Engine::Loop::ResetState();
}
BENCHMARK(BM_GameJobs_ColdLoad)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
KIV_BENCH_TARGET("BM_GameJobs_ColdLoad", 50000);

// One frame of the game: input, routines, tweens, animations, particles, drawing.
void BM_GameJobs_Frame(benchmark::State& state) {
  JobsGame& g = jobsGame();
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
BENCHMARK(BM_GameJobs_Frame)->Unit(benchmark::kMicrosecond);
KIV_BENCH_TARGET("BM_GameJobs_Frame", 4000);

// The drawing alone, of the frame the bare loop copies.
void BM_GameJobs_Draw(benchmark::State& state) {
  JobsGame& g = jobsGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  for (auto _ : state) {
    Engine::FrameRenderer::DrawFrame();
    SDL_RenderFlush(Engine::Window::Renderer());
  }
  KivBench::CountFrames(state);
}
BENCHMARK(BM_GameJobs_Draw)->Unit(benchmark::kMicrosecond);

// Reference: the same quads, one SDL_RenderGeometry call per run of one texture, after a clear.
void BM_GameJobs_BareSdl(benchmark::State& state) {
  JobsGame& g = jobsGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  if (g.quads.empty()) return state.SkipWithError("the busiest frame has nothing to draw");
  KivBench::BareQuadDrawer drawer;
  long calls = 0;
  for (auto _ : state) calls += drawer.Draw(Engine::Window::Renderer(), g.quads, {156, 219, 255, 255});
  KivBench::CountFrames(state);
  state.counters["quads"] = static_cast<double>(g.quads.size());
  state.counters["draw_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameJobs_BareSdl)->Unit(benchmark::kMicrosecond);
KIV_BENCH_COMPARE("BM_GameJobs_Draw", "BM_GameJobs_BareSdl", 1.2);

// Resident memory with the game loaded at its busiest, in megabytes (target: 150).
void BM_GameJobs_ResidentMemory(benchmark::State& state) {
  JobsGame& g = jobsGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  for (auto _ : state) benchmark::DoNotOptimize(g.loadedMegabytes);
  state.counters["resident_MB"] = g.loadedMegabytes;
  state.counters["game_MB"] = g.loadedMegabytes - g.startMegabytes;
  state.counters["within_150_MB"] = g.loadedMegabytes <= 150 ? 1 : 0;
}
BENCHMARK(BM_GameJobs_ResidentMemory)->Iterations(1);

}  // namespace
