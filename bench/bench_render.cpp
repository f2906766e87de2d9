// Drawing cost: many sprites of one atlas against a bare SDL_RenderGeometry loop drawing the
// same quads, and unchanged text labels (which must never be drawn into their pictures again).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Compare.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/text/TextLabel.h"
#include "engine/time/Clock.h"

namespace {

constexpr int kSprites = 2000;
constexpr int kCell = 32;  // 16 × 16 sprites of 32 px in a 512 px atlas

struct Scene {
  std::shared_ptr<Engine::Texture> atlas;
  std::vector<Engine::Vec2> positions;
  std::vector<int> cells;

  Scene() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    Engine::Log::SetConsoleEcho(false);
    Engine::Window::Options o;
    o.hidden = true;
    Engine::Window::Open(o);
    Engine::Image img;
    img.width = img.height = 512;
    img.pixels.resize(512 * 512);
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x)
        img.pixels[static_cast<std::size_t>(y) * 512 + x] =
            0xff000000u | static_cast<std::uint32_t>((x * 7) & 0xff) | (static_cast<std::uint32_t>((y * 5) & 0xff) << 8) | 0x800000u;
    atlas = Engine::Texture::FromImage(img);
    Engine::Random::Seed(7);
    for (int i = 0; i < kSprites; ++i) {
      positions.push_back({Engine::Random::Range(-8.5f, 8.5f), Engine::Random::Range(-4.5f, 4.5f)});
      cells.push_back(Engine::Random::Range(0, 256));
    }
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

void countFrames(benchmark::State& state) {
  state.counters["us_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Sprites2000_Engine(benchmark::State& state) {
  Scene& s = scene();
  Engine::Loop::ResetState();
  Engine::Clock::SetFixedStep(1.0 / 60.0);
  auto* cam = Engine::World::Create("Camera")->Add<Engine::Camera>();
  cam->orthographicSize = 5;
  cam->clearViewport = false;  // the reference clears the screen only, and so does the frame
  for (int i = 0; i < kSprites; ++i) {
    auto* r = Engine::World::Create("S")->Add<Engine::SpriteRenderer>();
    int c = s.cells[static_cast<std::size_t>(i)];
    r->sprite = Engine::Sprite::Create(s.atlas, {static_cast<float>(c % 16 * kCell), static_cast<float>(c / 16 * kCell),
                                                 kCell, kCell}, {0.5f, 0.5f}, 64);
    r->sortingOrder = i % 4;
    r->transform().SetPosition({s.positions[static_cast<std::size_t>(i)].x, s.positions[static_cast<std::size_t>(i)].y, 0});
  }
  for (auto _ : state) {
    Engine::Loop::RunFrame(1.0 / 60.0);
    SDL_RenderFlush(Engine::Window::Renderer());
  }
  countFrames(state);
  state.counters["draw_calls"] = static_cast<double>(Engine::FrameRenderer::LastFrame().drawCalls);
  Engine::Loop::ResetState();
  Engine::Clock::SetFixedStep(0);
}
BENCHMARK(BM_Sprites2000_Engine)->Unit(benchmark::kMicrosecond);

// Reference: the same quads (positions, atlas cells, 4 px per world unit scale) built by hand
// each frame and sent in one SDL_RenderGeometry call after the same clear.
void BM_Sprites2000_BareSdl(benchmark::State& state) {
  Scene& s = scene();
  SDL_Renderer* r = Engine::Window::Renderer();
  SDL_Texture* tex = s.atlas->Native();
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  const float ppu = 72, half = 0.25f * ppu;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 20, 23, 31, 255);
    SDL_RenderClear(r);
    v.clear();
    idx.clear();
    for (int i = 0; i < kSprites; ++i) {
      Engine::Vec2 p = s.positions[static_cast<std::size_t>(i)];
      float cx = 640 + p.x * ppu, cy = 360 - p.y * ppu;
      // Whole pixels and the same diagonal as the engine, so both take the renderer's same path.
      float x0 = std::round(cx - half), x1 = std::round(cx + half), y0 = std::round(cy - half), y1 = std::round(cy + half);
      int c = s.cells[static_cast<std::size_t>(i)];
      float u0 = static_cast<float>(c % 16) / 16, v0 = static_cast<float>(c / 16) / 16, u1 = u0 + 1.0f / 16, v1 = v0 + 1.0f / 16;
      int base = static_cast<int>(v.size());
      SDL_Color w{255, 255, 255, 255};
      v.push_back({{x0, y1}, w, {u0, v1}});
      v.push_back({{x1, y1}, w, {u1, v1}});
      v.push_back({{x1, y0}, w, {u1, v0}});
      v.push_back({{x0, y0}, w, {u0, v0}});
      for (int k : {0, 1, 3, 1, 2, 3}) idx.push_back(base + k);
    }
    SDL_RenderGeometry(r, tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
    SDL_RenderFlush(r);
  }
  countFrames(state);
}
BENCHMARK(BM_Sprites2000_BareSdl)->Unit(benchmark::kMicrosecond);
KIV_BENCH_COMPARE("BM_Sprites2000_Engine", "BM_Sprites2000_BareSdl", 1.2);

std::vector<Engine::TextLabel*> makeLabels() {
  scene();
  Engine::Loop::ResetState();
  auto* cam = Engine::World::Create("Camera")->Add<Engine::Camera>();
  cam->orthographicSize = 5;
  std::vector<Engine::TextLabel*> out;
  for (int i = 0; i < 200; ++i) {
    auto* l = Engine::World::Create("L")->Add<Engine::TextLabel>();
    l->text = i % 2 ? "Scor: " + std::to_string(i) : "<b>Bună</b> ziua";
    l->fontSize = 3;
    l->size = {3, 0.5f};
    l->transform().SetPosition({static_cast<float>(i % 20) * 0.9f - 9, static_cast<float>(i / 20) * 0.9f - 4.5f, 0});
    out.push_back(l);
  }
  Engine::FrameRenderer::DrawFrame();  // the first pictures
  return out;
}

// 200 labels that do not change: the engine's own work per frame (change checks and quads, the
// geometry dropped before the renderer), which must redraw no picture.
void BM_Labels200_Unchanged(benchmark::State& state) {
  auto labels = makeLabels();
  Engine::Camera* cam = Engine::Camera::Main();
  Engine::DrawContext ctx;
  ctx.camera = cam;
  auto before = Engine::TextLabel::RasterCount();
  for (auto _ : state) {
    ctx.toScreen = cam->WorldToScreenMatrix();
    for (auto* l : labels) {
      l->Draw(ctx);
      ctx.Discard();
    }
    benchmark::ClobberMemory();
  }
  countFrames(state);
  state.counters["redrawn_pictures"] = static_cast<double>(Engine::TextLabel::RasterCount() - before);
  Engine::Loop::ResetState();
}
BENCHMARK(BM_Labels200_Unchanged)->Unit(benchmark::kMicrosecond);
KIV_BENCH_TARGET("BM_Labels200_Unchanged", 500);

// The whole frame with the same labels, pixels included (software renderer: the fill dominates).
void BM_Labels200_Frame(benchmark::State& state) {
  makeLabels();
  for (auto _ : state) {
    Engine::FrameRenderer::DrawFrame();
    SDL_RenderFlush(Engine::Window::Renderer());
  }
  countFrames(state);
  Engine::Loop::ResetState();
}
BENCHMARK(BM_Labels200_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
