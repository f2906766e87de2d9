#pragma once
// Pieces shared by the game benchmarks: the app run in a scene for its memory, the visible sprites and
// particles of the running scene as the screen quads the engine draws, and a bare
// SDL_RenderGeometry loop drawing them.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/io/Paths.h"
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

// One run of the app beside kiv_bench, headless and off the network (`unshare --net`: the start-up
// connectivity check must not reach outside hosts), with its log and save files in kiv_bench's
// scratch folder. The peak resident memory is the high-water mark of the app's memory map.
struct AppRun {
  bool ok = false;
  std::string error;
  double peakMegabytes = 0;
};

inline AppRun RunApp(std::vector<std::string> args) {
  namespace fs = std::filesystem;
  AppRun run;
  const fs::path app = Engine::Paths::ExecutableDir().parent_path() / "kiv";
  if (!fs::exists(app)) {
    run.error = "the kiv executable is not built beside the benchmarks";
    return run;
  }
  static const fs::path unshare = [] {
    for (const char* p : {"/usr/bin/unshare", "/bin/unshare"})
      if (fs::exists(p)) return fs::path(p);
    return fs::path();
  }();
  if (unshare.empty()) {
    run.error = "unshare is missing: the app would reach outside hosts";
    return run;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::vector<std::string> all{unshare.string(), "--net", "--map-root-user", app.string()};
  if (::geteuid() == 0) all.erase(all.begin() + 2);  // root needs no user namespace for it
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), ::environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) {
    run.error = "the app could not be started";
    return run;
  }
  // The high-water mark of the app's own memory map, read while it runs: the system's count at
  // the end (wait4) would also hold this process's size, which the child starts from.
  const std::string status = "/proc/" + std::to_string(pid) + "/status";
  double peak = 0;
  int exit = 0;
  for (;;) {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("VmHWM:", 0) == 0) peak = std::max(peak, std::atof(line.c_str() + 6) / 1024.0);
    const pid_t done = waitpid(pid, &exit, WNOHANG);
    if (done == pid) break;
    if (done < 0) {
      run.error = "lost the app's process";
      return run;
    }
    ::usleep(5000);
  }
  if (!WIFEXITED(exit) || WEXITSTATUS(exit) != 0) {
    run.error = "the app did not run to its end (unshare --net refused, or the scene failed)";
    return run;
  }
  run.ok = true;
  run.peakMegabytes = peak;
  return run;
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
  Engine::Vec2 corners[4];  // whole screen pixels, y down; counter-clockwise from the bottom-left
  Engine::Rect uv;          // (u0, v0, u1, v1)
  SDL_Color color;
};

namespace detail {
// A particle's size factor and tint at a share t of its life, as the particle system draws them.
inline float sizeAt(const std::vector<Engine::CurveKey>& k, float t) {
  if (k.empty()) return 1;
  if (t <= k.front().time) return k.front().value;
  for (std::size_t i = 1; i < k.size(); ++i) {
    if (t <= k[i].time) {
      const float span = k[i].time - k[i - 1].time;
      return Engine::Lerp(k[i - 1].value, k[i].value, span > 0 ? (t - k[i - 1].time) / span : 1);
    }
  }
  return k.back().value;
}
inline Engine::Color colorAt(const std::vector<Engine::ColorKey>& k, float t) {
  if (k.empty()) return Engine::Color::White();
  if (t <= k.front().time) return k.front().color;
  for (std::size_t i = 1; i < k.size(); ++i) {
    if (t <= k[i].time) {
      const float span = k[i].time - k[i - 1].time;
      return Engine::Color::Lerp(k[i - 1].color, k[i].color, span > 0 ? (t - k[i - 1].time) / span : 1);
    }
  }
  return k.back().color;
}
}  // namespace detail

// Every visible sprite and particle of the scene with the corners, colour and turn it is drawn
// with, in the frame's sorting order: the geometry a bare loop needs to draw the same frame.
inline std::vector<ScreenQuad> SceneQuads() {
  std::vector<ScreenQuad> quads;
  Engine::Camera* cam = Engine::Camera::Main();
  if (!cam) return quads;
  const float height = static_cast<float>(Engine::Screen::Height());
  auto add = [&](const Engine::Renderer& r, Engine::Sprite& sprite, const Engine::Vec2 (&world)[4], Engine::Color c) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    ScreenQuad q{r.SortingLayerIndex(), r.sortingOrder, sprite.texture->Native(), {}, sprite.UV(),
                 {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}};
    for (int i = 0; i < 4; ++i) {
      Engine::Vec3 p = cam->WorldToScreen({world[i].x, world[i].y, 0});
      q.corners[i] = {std::round(p.x), std::round(height - p.y)};
    }
    quads.push_back(q);
  };
  for (auto* r : Engine::World::FindComponents<Engine::SpriteRenderer>()) {
    if (!r->IsVisible() || !r->sprite || !r->sprite->texture || r->color.a <= 0) continue;
    Engine::Affine2 m = r->transform().LocalToWorld();
    if (r->flipX || r->flipY) m = m * Engine::Affine2{r->flipX ? -1.0f : 1.0f, 0, 0, r->flipY ? -1.0f : 1.0f, 0, 0};
    const Engine::Rect b = r->LocalRect();
    const Engine::Vec2 world[4] = {m.Apply({b.x, b.y}), m.Apply({b.x + b.width, b.y}),
                                   m.Apply({b.x + b.width, b.y + b.height}), m.Apply({b.x, b.y + b.height})};
    add(*r, *r->sprite, world, r->color);
  }
  for (auto* p : Engine::World::FindComponents<Engine::ParticleSystem>()) {
    if (!p->IsVisible() || !p->sprite || !p->sprite->texture) continue;
    const Engine::Vec2 sz = p->sprite->Size();
    const float longest = std::max(sz.x, sz.y);
    const Engine::Vec2 half = longest > 0 ? sz * (0.5f / longest) : Engine::Vec2{0.5f, 0.5f};
    const Engine::Affine2 m = p->worldSpace ? Engine::Affine2{} : p->transform().LocalToWorld();
    for (const auto& particle : p->Particles()) {
      const float t = particle.age / particle.lifetime;
      const float size = particle.size * detail::sizeAt(p->sizeOverLifetime, t);
      const Engine::Color c = particle.color * detail::colorAt(p->colorOverLifetime, t);
      if (size <= 0 || c.a <= 0) continue;
      const float rad = particle.rotation * Engine::Deg2Rad, cs = std::cos(rad) * size, sn = std::sin(rad) * size;
      const Engine::Vec2 ax{cs * half.x, sn * half.x}, ay{-sn * half.y, cs * half.y};
      const Engine::Vec2 o = m.Apply(particle.position);
      const Engine::Vec2 world[4] = {o - ax - ay, o + ax - ay, o + ax + ay, o - ax + ay};
      add(*p, *p->sprite, world, c);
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
      const SDL_FPoint uv[4] = {{q.uv.x, q.uv.height}, {q.uv.width, q.uv.height}, {q.uv.width, q.uv.y}, {q.uv.x, q.uv.y}};
      for (int i = 0; i < 4; ++i) v_.push_back({{q.corners[i].x, q.corners[i].y}, q.color, uv[i]});
      for (int k : {0, 1, 3, 1, 2, 3}) idx_.push_back(base + k);  // the engine's diagonal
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
