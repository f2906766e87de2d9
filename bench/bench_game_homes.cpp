// The animal homes game at its busiest: every animal home, the homes on screen and the end
// celebration at its fullest. One headless frame (everything but the pixels), the drawing alone
// in a hidden window beside the same sprites and particles drawn by a bare SDL_RenderGeometry
// loop, and resident memory with the game loaded.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Compare.h"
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

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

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

struct Quad {
  int layer, order;
  Engine::Sprite* sprite;
  Engine::Vec2 corners[4];  // screen pixels, y down: bottom-left, bottom-right, top-right, top-left
  SDL_Color color;
};

struct Game {
  bool ok = false;
  double startMegabytes = 0;   // the process before the scene
  double loadedMegabytes = 0;  // with the game loaded and celebrating, headless
  AnimalHomes* game = nullptr;
  std::unique_ptr<Celebrations> celebrations;
  long frame = 0;
  std::vector<Quad> quads;  // what the frame draws, for the bare loop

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
    startMegabytes = residentMegabytes();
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
    loadedMegabytes = residentMegabytes();
    snapshot();
    ok = true;
    // The scene stays up for the figures; it goes before the engine's tables (made since) at exit.
    std::atexit([] { Engine::Loop::ResetState(); });
  }

  static void pairAnimal(AnimalHomes* g, int i) {
    auto* animal = g->animals[static_cast<std::size_t>(i)].Get();
    g->AnimalClicked(animal, KivUtils::Events::MouseEventType::CLICK);
    for (const auto& home : g->holes)
      if (AnimalHomes::KeyOf(home.Get()->Object().Name()) == AnimalHomes::KeyOf(animal->Object().Name()))
        g->HoleClicked(home.Get(), KivUtils::Events::MouseEventType::CLICK);
  }

  // Every visible sprite and particle as a screen quad, in the frame's sorting order.
  void snapshot() {
    Engine::Camera* cam = Engine::Camera::Main();
    auto toScreen = [cam](Engine::Vec2 p) {
      Engine::Vec3 s = cam->WorldToScreen({p.x, p.y, 0});
      return Engine::Vec2{s.x, static_cast<float>(Engine::Screen::Height()) - s.y};
    };
    auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255); };
    for (auto* r : Engine::World::FindComponents<Engine::SpriteRenderer>()) {
      if (!r->IsVisible() || !r->sprite) continue;
      Engine::RenderBounds b = r->Bounds();
      // Whole pixels, as the frame draws sprites that do not turn.
      Engine::Vec2 lo = toScreen(b.Min()), hi = toScreen(b.Max());
      lo = {std::round(lo.x), std::round(lo.y)};
      hi = {std::round(hi.x), std::round(hi.y)};
      quads.push_back({r->SortingLayerIndex(), r->sortingOrder, r->sprite.get(),
                       {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}},
                       {byte(r->color.r), byte(r->color.g), byte(r->color.b), byte(r->color.a)}});
    }
    for (auto* p : Engine::World::FindComponents<Engine::ParticleSystem>()) {
      if (!p->IsVisible() || !p->sprite) continue;
      for (const auto& particle : p->Particles()) {
        // Turned quads like the particle system's own.
        const float rad = particle.rotation * 3.14159265f / 180, half = particle.size / 2;
        const Engine::Vec2 ax{std::cos(rad) * half, std::sin(rad) * half}, ay{-ax.y, ax.x}, o = particle.position;
        const Engine::Color c = particle.color;
        quads.push_back({p->SortingLayerIndex(), p->sortingOrder, p->sprite.get(),
                         {toScreen(o - ax - ay), toScreen(o + ax - ay), toScreen(o + ax + ay), toScreen(o - ax + ay)},
                         {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}});
      }
    }
    std::stable_sort(quads.begin(), quads.end(),
                     [](const Quad& a, const Quad& b) { return a.layer != b.layer ? a.layer < b.layer : a.order < b.order; });
  }

  // The drawing benchmarks draw into a hidden window of the screen's size.
  static void openWindow() {
    if (Engine::Window::IsOpen()) return;
    Engine::Window::Options o;
    o.hidden = true;
    Engine::Window::Open(o);
  }
};

Game& game() {
  static Game* g = new Game;
  return *g;
}

void countFrames(benchmark::State& state) {
  state.counters["us_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One headless frame of the game: input, routines, tweens, animations, particles.
void BM_GameHomes_Frame(benchmark::State& state) {
  Game& g = game();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  if (Engine::Window::IsOpen()) return state.SkipWithError("runs before the drawing benchmarks open their window");
  for (auto _ : state) g.step();
  countFrames(state);
}
BENCHMARK(BM_GameHomes_Frame)->Unit(benchmark::kMicrosecond);
KIV_BENCH_TARGET("BM_GameHomes_Frame", 4000);

// The drawing alone, of the frame the bare loop copies.
void BM_GameHomes_Draw(benchmark::State& state) {
  Game& g = game();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  Game::openWindow();
  for (auto _ : state) {
    Engine::FrameRenderer::DrawFrame();
    SDL_RenderFlush(Engine::Window::Renderer());
  }
  countFrames(state);
  state.counters["draw_calls"] = static_cast<double>(Engine::FrameRenderer::LastFrame().drawCalls);
  state.counters["quads"] = static_cast<double>(Engine::FrameRenderer::LastFrame().quads);
}
BENCHMARK(BM_GameHomes_Draw)->Unit(benchmark::kMicrosecond);

// Reference: the same quads, one SDL_RenderGeometry call per run of one texture, after a clear.
void BM_GameHomes_BareSdl(benchmark::State& state) {
  Game& g = game();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  Game::openWindow();
  SDL_Renderer* r = Engine::Window::Renderer();
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  long calls = 0;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 94, 199, 255, 255);
    SDL_RenderClear(r);
    SDL_Texture* current = nullptr;
    auto flush = [&] {
      if (!idx.empty()) {
        SDL_RenderGeometry(r, current, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
        ++calls;
      }
      v.clear();
      idx.clear();
    };
    for (const Quad& q : g.quads) {
      SDL_Texture* texture = q.sprite->texture->Native();
      if (texture != current) {
        flush();
        current = texture;
      }
      const int base = static_cast<int>(v.size());
      const Engine::Rect uv = q.sprite->UV();  // (u0, v0, u1, v1)
      const float us[4] = {uv.x, uv.width, uv.width, uv.x}, vs[4] = {uv.height, uv.height, uv.y, uv.y};
      for (int k = 0; k < 4; ++k) v.push_back({{q.corners[k].x, q.corners[k].y}, q.color, {us[k], vs[k]}});
      for (int k : {0, 1, 3, 1, 2, 3}) idx.push_back(base + k);
    }
    flush();
    SDL_RenderFlush(r);
  }
  countFrames(state);
  state.counters["quads"] = static_cast<double>(g.quads.size());
  state.counters["draw_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameHomes_BareSdl)->Unit(benchmark::kMicrosecond);
KIV_BENCH_COMPARE("BM_GameHomes_Draw", "BM_GameHomes_BareSdl", 1.2);

// Resident memory with the game scene loaded, celebrating and drawn, in megabytes (target: 150).
void BM_GameHomes_ResidentMemory(benchmark::State& state) {
  Game& g = game();
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  Game::openWindow();
  Engine::FrameRenderer::DrawFrame();  // the pictures in the renderer too
  double drawn = 0;
  for (auto _ : state) drawn = residentMegabytes();
  state.counters["resident_MB"] = drawn;
  state.counters["headless_MB"] = g.loadedMegabytes;
  state.counters["before_scene_MB"] = g.startMegabytes;
  state.counters["within_150_MB"] = drawn <= 150 ? 1 : 0;
}
BENCHMARK(BM_GameHomes_ResidentMemory)->Iterations(1);

}  // namespace
