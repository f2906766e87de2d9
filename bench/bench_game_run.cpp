// The platform run at its busiest: the runner crossing the plank with the bees and the lift
// moving, the end celebration at its fullest. The first (cold) load of the course, one physics
// step of the whole course, one headless frame, the drawing alone in a hidden window beside the
// same sprites and particles drawn by a bare SDL_RenderGeometry loop, and resident memory.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Compare.h"
#include "GameBench.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/random/Random.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "games/platform_run/PlatformRunGame.h"

namespace {

using Engine::SceneObject;

constexpr double kStep = 1.0 / 60.0;

void headless() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Engine::Log::SetConsoleEcho(false);
  // A window left open by an earlier benchmark would draw every frame of this one.
  if (Engine::Window::IsOpen()) Engine::Window::Close();
}

class Celebrations {
 public:
  explicit Celebrations(Engine::TemplateRef effect) : effect_(std::move(effect)) {}
  void Step(long frame, Engine::Vec3 at) {
    if (frame % 36 != 0) return;
    if (live_.size() == 2) {
      if (SceneObject* old = live_.front().Get()) Engine::Destroy(old);
      live_.erase(live_.begin());
    }
    live_.emplace_back(Engine::Spawn(*effect_, at));
  }

 private:
  Engine::TemplateRef effect_;
  std::vector<Engine::Handle<SceneObject>> live_;
};

struct Game {
  bool ok = false;
  double startMegabytes = 0;
  double loadedMegabytes = 0;
  PlatformRunGame* game = nullptr;
  std::unique_ptr<Celebrations> celebrations;
  long frame = 0;
  std::vector<KivBench::ScreenQuad> quads;

  Engine::Vec3 view() const {
    Engine::Camera* cam = Engine::Camera::Main();
    const Engine::Vec3 p = cam ? cam->transform().Position() : Engine::Vec3{};
    return {p.x, p.y, 0};
  }
  void step() {
    celebrations->Step(frame++, view());
    Engine::Loop::RunFrame(kStep);
  }

  Game() {
    headless();
    Engine::Loop::ResetState();
    Engine::Clock::SetFixedStep(kStep);
    Engine::Random::Seed(7);
    startMegabytes = KivBench::ResidentMegabytes();
    if (!Engine::Scenes::LoadNow("cap1game16")) return;
    Engine::Loop::RunFrame(kStep);
    game = Engine::World::FindComponent<PlatformRunGame>();
    if (!game) return;
    // Run to the near side of the plank, as a child would, and stand there: the bees, the plank
    // and the lift keep moving, the runner stands on the ground in view.
    Engine::Input::InjectButton(0, true, {640, 420});
    for (int f = 0; f < 60 * 10 && game->humanTransform->transform.Position().x < 29; ++f) Engine::Loop::RunFrame(kStep);
    Engine::Input::InjectButton(0, false, {640, 420});
    for (int f = 0; f < 30; ++f) Engine::Loop::RunFrame(kStep);
    celebrations = std::make_unique<Celebrations>(game->endGameEffect);
    for (int f = 0; f < 90; ++f) step();
    loadedMegabytes = KivBench::ResidentMegabytes();
    ok = game->CanClick() && game->Deaths() == 0;
    KivBench::ClearSceneAtExit();
  }

  void openWindow() {
    if (Engine::Window::IsOpen() && !quads.empty()) return;
    if (!Engine::Window::IsOpen()) {
      Engine::Window::Options o;
      o.hidden = true;
      Engine::Window::Open(o);
    }
    quads = KivBench::SceneQuads();
  }
};

Game& game() {
  static Game* g = new Game;
  return *g;
}

// The first load of the course in a fresh world with no picture or sound held yet, to its first
// frame (target 50 ms).
void BM_GameRun_ColdLoad(benchmark::State& state) {
  for (auto _ : state) {
    headless();
    Engine::Loop::ResetState();
    Engine::Resources::Clear();
    Engine::Clock::SetFixedStep(kStep);
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = Engine::Scenes::LoadNow("cap1game16");
    if (loaded) Engine::Loop::RunFrame(kStep);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!loaded || !Engine::World::FindComponent<PlatformRunGame>()) {
      state.SkipWithError("the game scene did not come up (content built?)");
      break;
    }
    state.SetIterationTime(took.count());
    Engine::Loop::ResetState();
  }
}
BENCHMARK(BM_GameRun_ColdLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
KIV_BENCH_TARGET("BM_GameRun_ColdLoad/iterations:1/manual_time", 50000);

// One physics step of the whole course: the runner's step, the movers' bodies brought to their
// places, the simulation and the contact callbacks.
void BM_GameRun_PhysicsStep(benchmark::State& state) {
  Game& g = game();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  const auto step = static_cast<float>(Engine::Loop::FixedPhysicsStep());
  for (auto _ : state) Engine::Physics::Step(step);
  state.counters["colliders"] = Engine::Physics::ColliderCount();
  state.counters["bodies"] = Engine::Physics::BodyCount();
}
BENCHMARK(BM_GameRun_PhysicsStep)->Unit(benchmark::kMicrosecond);
KIV_BENCH_TARGET("BM_GameRun_PhysicsStep", 1000);

// One headless frame of the game: input, physics, routines, tweens, animations, particles.
void BM_GameRun_Frame(benchmark::State& state) {
  Game& g = game();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  for (auto _ : state) g.step();
  KivBench::CountFrames(state);
}
BENCHMARK(BM_GameRun_Frame)->Unit(benchmark::kMicrosecond);
KIV_BENCH_TARGET("BM_GameRun_Frame", 4000);

void BM_GameRun_Draw(benchmark::State& state) {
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
BENCHMARK(BM_GameRun_Draw)->Unit(benchmark::kMicrosecond);

// Reference: the same quads, one SDL_RenderGeometry call per run of one texture, after a clear.
void BM_GameRun_BareSdl(benchmark::State& state) {
  Game& g = game();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  g.openWindow();
  KivBench::BareQuadDrawer drawer;
  long calls = 0;
  for (auto _ : state) calls += drawer.Draw(Engine::Window::Renderer(), g.quads, {94, 194, 247, 255});
  KivBench::CountFrames(state);
  state.counters["quads"] = static_cast<double>(g.quads.size());
  state.counters["draw_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameRun_BareSdl)->Unit(benchmark::kMicrosecond);
KIV_BENCH_COMPARE("BM_GameRun_Draw", "BM_GameRun_BareSdl", 1.2);

void BM_GameRun_ResidentMemory(benchmark::State& state) {
  Game& g = game();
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
BENCHMARK(BM_GameRun_ResidentMemory)->Iterations(1);

}  // namespace
