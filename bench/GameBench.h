#pragma once
// Pieces shared by the game benchmarks: the process's resident memory, the visible sprites and
// particles of the running scene as screen quads, and a bare SDL_RenderGeometry loop drawing them.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Loop.h"

namespace KivBench {

inline double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// A benchmark that leaves its scene standing clears it at exit. Call once the scene is up: exit
// handlers run in reverse order of registration, so the engine's tables (made while loading)
// are still there when it runs.
inline void ClearSceneAtExit() {
  std::atexit([] { Engine::Loop::ResetState(); });
}

inline void CountFrames(benchmark::State& state) {
  state.counters["us_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct ScreenQuad {
  int layer, order;
  SDL_Texture* texture;
  float x0, y0, x1, y1;  // screen pixels, y down
  Engine::Rect uv;       // (u0, v0, u1, v1)
  SDL_Color color;
};

// Every visible sprite and particle of the scene as an upright screen quad of its bounds, in the
// frame's sorting order.
inline std::vector<ScreenQuad> SceneQuads() {
  std::vector<ScreenQuad> quads;
  Engine::Camera* cam = Engine::Camera::Main();
  if (!cam) return quads;
  auto toScreen = [cam](Engine::Vec2 p) {
    Engine::Vec3 s = cam->WorldToScreen({p.x, p.y, 0});
    return Engine::Vec2{std::round(s.x), std::round(static_cast<float>(Engine::Screen::Height()) - s.y)};
  };
  auto add = [&](const Engine::Renderer& r, Engine::Sprite& sprite, Engine::Vec2 lo, Engine::Vec2 hi, Engine::Color c) {
    Engine::Vec2 a = toScreen(lo), b = toScreen(hi);
    auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255); };
    quads.push_back({r.SortingLayerIndex(), r.sortingOrder, sprite.texture->Native(), a.x, b.y, b.x, a.y, sprite.UV(),
                     {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}});
  };
  for (auto* r : Engine::World::FindComponents<Engine::SpriteRenderer>()) {
    if (!r->IsVisible() || !r->sprite || !r->sprite->texture) continue;
    Engine::RenderBounds b = r->Bounds();
    add(*r, *r->sprite, b.Min(), b.Max(), r->color);
  }
  for (auto* p : Engine::World::FindComponents<Engine::ParticleSystem>()) {
    if (!p->IsVisible() || !p->sprite || !p->sprite->texture) continue;
    for (const auto& particle : p->Particles()) {
      Engine::Vec2 half{particle.size / 2, particle.size / 2};
      add(*p, *p->sprite, particle.position - half, particle.position + half, particle.color);
    }
  }
  std::stable_sort(quads.begin(), quads.end(), [](const ScreenQuad& a, const ScreenQuad& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
  });
  return quads;
}

// One frame of the quads after a clear: one SDL_RenderGeometry call per run of one texture.
// Returns the calls made.
class BareQuadDrawer {
 public:
  long Draw(SDL_Renderer* r, const std::vector<ScreenQuad>& quads, SDL_Color clear) {
    SDL_SetRenderDrawColor(r, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(r);
    long calls = 0;
    SDL_Texture* current = nullptr;
    auto flush = [&] {
      if (!idx_.empty()) {
        SDL_RenderGeometry(r, current, v_.data(), static_cast<int>(v_.size()), idx_.data(), static_cast<int>(idx_.size()));
        ++calls;
      }
      v_.clear();
      idx_.clear();
    };
    for (const ScreenQuad& q : quads) {
      if (q.texture != current) {
        flush();
        current = q.texture;
      }
      const int base = static_cast<int>(v_.size());
      v_.push_back({{q.x0, q.y1}, q.color, {q.uv.x, q.uv.height}});
      v_.push_back({{q.x1, q.y1}, q.color, {q.uv.width, q.uv.height}});
      v_.push_back({{q.x1, q.y0}, q.color, {q.uv.width, q.uv.y}});
      v_.push_back({{q.x0, q.y0}, q.color, {q.uv.x, q.uv.y}});
      for (int k : {0, 1, 3, 1, 2, 3}) idx_.push_back(base + k);
    }
    flush();
    SDL_RenderFlush(r);
    return calls;
  }

 private:
  std::vector<SDL_Vertex> v_;
  std::vector<int> idx_;
};

}  // namespace KivBench
