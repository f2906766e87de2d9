// The feed-the-animals game at its busiest: all three animals up, a piece flying to the fourth
// question's animal out of a burst of hearts, and the end-of-game confetti in the air, held still
// (game time stopped) so every frame draws the same. One whole frame, the drawing alone, and the
// same sprites and particles drawn by a bare SDL_RenderGeometry loop; resident memory with the
// game loaded.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Compare.h"
#include "GameBench.h"
#include "common/StringUtils.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"
#include "games/feed_the_animals/FeedTheAnimals.h"

namespace {

using Engine::SceneObject;
using KivUtils::Visual::ObjectSequence;

constexpr double kStep = 1.0 / 60.0;

// Game time stands still while a figure is taken (and runs again for the other benchmarks).
struct Frozen {
  Frozen() { Engine::Clock::SetScale(0); }
  ~Frozen() { Engine::Clock::SetScale(1); }
  Frozen(const Frozen&) = delete;
  Frozen& operator=(const Frozen&) = delete;
};

struct FeedGame {
  bool ok = false;
  double startMegabytes = 0;
  double loadedMegabytes = 0;
  std::vector<KivBench::ScreenQuad> quads;

  static void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) Engine::Loop::RunFrame(kStep);
  }
  template <typename P>
  static bool runUntil(P pred, double seconds = 10) {
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
      if (pred()) return true;
      Engine::Loop::RunFrame(kStep);
    }
    return pred();
  }
  static bool still(const ObjectSequence* bubble, float scale) {
    return !Engine::Tweens::IsTweening(bubble->transform()) && std::abs(bubble->transform().LocalScale().x - scale) < 0.01f;
  }
  // The button of the food the bubble asks for.
  static SceneObject* rightButton(const FeedTheAnimals& game, const ObjectSequence& bubble) {
    std::string food = bubble.CurrentChild()->Name();
    for (const auto& b : game.foodButtons) {
      if (KivUtils::Common::StringUtils::ToLower(b->Name()) == food) return b.Get();
    }
    return nullptr;
  }
  static void click(SceneObject* button) {
    button->Get<KivUtils::Events::MouseEventSystem>()->dispatchMouse(KivUtils::Events::MouseEventType::CLICK);
  }

  FeedGame() {
    ok = setUp();
    KivBench::ClearSceneAtExit();
  }

  bool setUp() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Engine::Log::SetConsoleEcho(false);
    if (!Engine::Window::IsOpen()) {
      Engine::Window::Options o;
      o.hidden = true;
      Engine::Window::Open(o);
    }
    Engine::Loop::ResetState();
    Engine::Clock::SetFixedStep(kStep);
    Engine::Random::Seed(7);
    startMegabytes = KivBench::ResidentMegabytes();
    if (!Engine::Scenes::LoadNow("cap1game1")) return false;
    Engine::Loop::RunFrame(kStep);
    FeedTheAnimals* game = Engine::World::FindComponent<FeedTheAnimals>();
    if (!game || game->bubbles.size() != 3) return false;
    // The first three questions answered: every animal is up.
    for (std::size_t q = 0; q < 3; ++q) {
      ObjectSequence* bubble = game->bubbles[q].Get();
      if (!runUntil([&] { return still(bubble, 1); })) return false;
      SceneObject* button = rightButton(*game, *bubble);
      if (!button) return false;
      if (!runUntil([&] {
            click(button);  // taken only when the game is ready for the next piece
            return still(bubble, 0);
          }, 30))
        return false;
    }
    ObjectSequence* bubble = game->bubbles[0].Get();
    if (!runUntil([&] { return still(bubble, 1); })) return false;
    if (!Engine::Spawn(game->endGameEffect, nullptr)) return false;
    run(0.4);
    click(rightButton(*game, *bubble));
    run(0.5);
    Frozen frozen;
    Engine::Loop::RunFrame(kStep);
    loadedMegabytes = KivBench::ResidentMegabytes();
    quads = KivBench::SceneQuads();
    return true;
  }
};

// Kept to the end of the process: its scene must not outlive the engine's tables at exit.
FeedGame& feedGame() {
  static FeedGame* g = new FeedGame;
  return *g;
}

// One frame of the game: input, routines, tweens, animations, particles, drawing.
void BM_GameFeed_Frame(benchmark::State& state) {
  FeedGame& g = feedGame();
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
BENCHMARK(BM_GameFeed_Frame)->Unit(benchmark::kMicrosecond);
KIV_BENCH_TARGET("BM_GameFeed_Frame", 4000);

// The drawing alone, of the frame the bare loop copies.
void BM_GameFeed_Draw(benchmark::State& state) {
  FeedGame& g = feedGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  for (auto _ : state) {
    Engine::FrameRenderer::DrawFrame();
    SDL_RenderFlush(Engine::Window::Renderer());
  }
  KivBench::CountFrames(state);
}
BENCHMARK(BM_GameFeed_Draw)->Unit(benchmark::kMicrosecond);

// Reference: the same quads, one SDL_RenderGeometry call per run of one texture, after a clear.
void BM_GameFeed_BareSdl(benchmark::State& state) {
  FeedGame& g = feedGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  KivBench::BareQuadDrawer drawer;
  long calls = 0;
  for (auto _ : state) calls += drawer.Draw(Engine::Window::Renderer(), g.quads, {112, 204, 255, 255});
  KivBench::CountFrames(state);
  state.counters["quads"] = static_cast<double>(g.quads.size());
  state.counters["draw_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameFeed_BareSdl)->Unit(benchmark::kMicrosecond);
KIV_BENCH_COMPARE("BM_GameFeed_Draw", "BM_GameFeed_BareSdl", 1.2);

// Resident memory with the game loaded at its busiest, in megabytes (target: 150).
void BM_GameFeed_ResidentMemory(benchmark::State& state) {
  FeedGame& g = feedGame();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  for (auto _ : state) benchmark::DoNotOptimize(g.loadedMegabytes);
  state.counters["resident_MB"] = g.loadedMegabytes;
  state.counters["game_MB"] = g.loadedMegabytes - g.startMegabytes;
  state.counters["within_150_MB"] = g.loadedMegabytes <= 150 ? 1 : 0;
}
BENCHMARK(BM_GameFeed_ResidentMemory)->Iterations(1);

}  // namespace
