// The animal homes game at its busiest: every animal home, the homes on screen and the end
// celebration at its fullest. One headless frame (everything but the pixels), the drawing alone
// in a hidden window beside the same sprites and particles drawn by a bare SDL_RenderGeometry
// loop, and resident memory with the game loaded.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Compare.h"
#include "GameBench.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "games/animal_homes/AnimalHomes.h"

namespace {

using Engine::SceneObject;

constexpr double kStep = 1.0 / 60.0;

// Two celebrations overlapping by half their life, renewed as they age: the screen stays as full
// as at the end of a game, and the game's own effect (whose end would leave the scene) is gone.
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
  bool ok = false;
  double startMegabytes = 0;   // the process before the scene
  double loadedMegabytes = 0;  // with the game loaded and celebrating, headless
  AnimalHomes* game = nullptr;
  std::unique_ptr<Celebrations> celebrations;
  long frame = 0;
  std::vector<KivBench::ScreenQuad> quads;  // what the frame draws, for the bare loop (once a window is open)

  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) Engine::Loop::RunFrame(kStep);
  }
  void step() {
    celebrations->Step(frame++);
    Engine::Loop::RunFrame(kStep);
  }

  Game() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Engine::Log::SetConsoleEcho(false);
    Engine::Loop::ResetState();
    Engine::Clock::SetFixedStep(kStep);
    Engine::Random::Seed(7);
    startMegabytes = KivBench::ResidentMegabytes();
    if (!Engine::Scenes::LoadNow("cap1game2")) return;
    run(1.5);
    game = Engine::World::FindComponent<AnimalHomes>();
    if (!game) return;
    // Every animal into its home, as a child would.
    for (int i = 0; i < 3; ++i) {
      pairAnimal(game, i);
      for (int f = 0; f < 600 && game->AnimalsMatched() <= i; ++f) Engine::Loop::RunFrame(kStep);
    }
    if (SceneObject* own = Engine::World::FindPath("AnimalHomesEnd")) Engine::Destroy(own);
    celebrations = std::make_unique<Celebrations>(game->endGameEffect);
    for (int f = 0; f < 90; ++f) step();
    loadedMegabytes = KivBench::ResidentMegabytes();
    ok = true;
    KivBench::ClearSceneAtExit();
  }

  static void pairAnimal(AnimalHomes* g, int i) {
    auto* animal = g->animals[static_cast<std::size_t>(i)].Get();
    g->AnimalClicked(animal, KivUtils::Events::MouseEventType::CLICK);
    for (const auto& home : g->holes)
      if (AnimalHomes::KeyOf(home.Get()->Object().Name()) == AnimalHomes::KeyOf(animal->Object().Name()))
        g->HoleClicked(home.Get(), KivUtils::Events::MouseEventType::CLICK);
  }

  // The drawing benchmarks draw into a hidden window of the screen's size.
  void openWindow() {
    if (Engine::Window::IsOpen()) return;
    Engine::Window::Options o;
    o.hidden = true;
    Engine::Window::Open(o);
    quads = KivBench::SceneQuads();  // the renderer's textures exist now
  }
};

Game& game() {
  static Game* g = new Game;
  return *g;
}

// One headless frame of the game: input, routines, tweens, animations, particles.
void BM_GameHomes_Frame(benchmark::State& state) {
  Game& g = game();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  if (Engine::Window::IsOpen()) return state.SkipWithError("runs before the drawing benchmarks open their window");
  for (auto _ : state) g.step();
  KivBench::CountFrames(state);
}
BENCHMARK(BM_GameHomes_Frame)->Unit(benchmark::kMicrosecond);
KIV_BENCH_TARGET("BM_GameHomes_Frame", 4000);

// The drawing alone, of the frame the bare loop copies.
void BM_GameHomes_Draw(benchmark::State& state) {
  Game& g = game();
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
BENCHMARK(BM_GameHomes_Draw)->Unit(benchmark::kMicrosecond);

// Reference: the same quads, one SDL_RenderGeometry call per run of one texture, after a clear.
void BM_GameHomes_BareSdl(benchmark::State& state) {
  Game& g = game();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  g.openWindow();
  KivBench::BareQuadDrawer drawer;
  long calls = 0;
  for (auto _ : state) calls += drawer.Draw(Engine::Window::Renderer(), g.quads, {94, 199, 255, 255});
  KivBench::CountFrames(state);
  state.counters["quads"] = static_cast<double>(g.quads.size());
  state.counters["draw_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameHomes_BareSdl)->Unit(benchmark::kMicrosecond);
KIV_BENCH_COMPARE("BM_GameHomes_Draw", "BM_GameHomes_BareSdl", 1.2);

// Resident memory with the game scene loaded, celebrating and drawn, in megabytes (target: 150).
void BM_GameHomes_ResidentMemory(benchmark::State& state) {
  Game& g = game();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  g.openWindow();
  Engine::FrameRenderer::DrawFrame();  // the pictures in the renderer too
  double drawn = 0;
  for (auto _ : state) drawn = KivBench::ResidentMegabytes();
  state.counters["resident_MB"] = drawn;
  state.counters["headless_MB"] = g.loadedMegabytes;
  state.counters["before_scene_MB"] = g.startMegabytes;
  state.counters["within_150_MB"] = drawn <= 150 ? 1 : 0;
}
BENCHMARK(BM_GameHomes_ResidentMemory)->Iterations(1);

}  // namespace
