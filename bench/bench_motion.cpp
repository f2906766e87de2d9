// Motion and pointer figures: the pointer hit test over 1000 colliders beside a bare Box2D query
// of the same scene, 10 000 running tweens, 2000 live particles.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Compare.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/time/Clock.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"

namespace {

constexpr int kColliders = 1000;

void perFrame(benchmark::State& state) {
  state.counters["us_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 1000 tappable sprites on ten layers, all overlapping the centre of the screen.
void tappableScene() {
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  std::vector<std::string> layers{"Default"};
  for (int i = 1; i <= 10; ++i) layers.push_back("Layer" + std::to_string(i));
  Engine::SortingLayers::Set(layers);
  auto* cam = Engine::World::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->Add<Engine::Camera>();
  Engine::Random::Seed(11);
  for (int i = 0; i < kColliders; ++i) {
    auto* o = Engine::World::Create("T" + std::to_string(i));
    o->transform.SetPosition({Engine::Random::Range(-0.5f, 0.5f), Engine::Random::Range(-0.5f, 0.5f), 0});
    auto* r = o->Add<Engine::SpriteRenderer>();
    r->sortingLayerName = layers[static_cast<std::size_t>(1 + i % 10)];
    r->sortingOrder = i % 7;
    o->Add<Engine::BoxCollider>()->size = {2, 2};
    o->Add<KivUtils::Events::MouseEventSystem>();
  }
  Engine::World::RunStarts();
  Engine::Physics::SyncTransforms();
}

void BM_PointerHitTest1000(benchmark::State& state) {
  tappableScene();
  auto* proc = KivUtils::Events::MouseEventProccessor::Instance();
  const Engine::Vec3 centre{static_cast<float>(Engine::Screen::Width()) / 2, static_cast<float>(Engine::Screen::Height()) / 2, 0};
  if (!proc->HitTest(centre)) state.SkipWithError("nothing under the pointer");
  for (auto _ : state) benchmark::DoNotOptimize(proc->HitTest(centre));
  perFrame(state);
  Engine::Loop::ResetState();
  Engine::SortingLayers::Set({});
}
BENCHMARK(BM_PointerHitTest1000)->Unit(benchmark::kMicrosecond);

// Reference: the same point query straight on the Box2D world, collecting the fixtures.
void BM_PointerHitTest1000_BareBox2D(benchmark::State& state) {
  tappableScene();
  b2World* world = Engine::Physics::NativeWorld();
  struct Query : b2QueryCallback {
    b2Vec2 p{0, 0};
    std::vector<b2Fixture*> hits;
    bool ReportFixture(b2Fixture* f) override {
      if (f->TestPoint(p)) hits.push_back(f);
      return true;
    }
  } q;
  q.hits.reserve(kColliders);
  b2AABB box;
  box.lowerBound = {-1e-4f, -1e-4f};
  box.upperBound = {1e-4f, 1e-4f};
  for (auto _ : state) {
    q.hits.clear();
    world->QueryAABB(&q, box);
    benchmark::DoNotOptimize(q.hits.data());
  }
  if (q.hits.size() != static_cast<std::size_t>(kColliders)) state.SkipWithError("not every collider was under the point");
  perFrame(state);
  Engine::Loop::ResetState();
  Engine::SortingLayers::Set({});
}
BENCHMARK(BM_PointerHitTest1000_BareBox2D)->Unit(benchmark::kMicrosecond);

void BM_Tweens10000_Update(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  for (int i = 0; i < 10000; ++i) {
    auto* o = Engine::World::Create("t");
    Engine::Tweens::MoveX(o->transform, 5, 2).SetEase(Engine::Ease::InOutQuad).SetLoops(-1, Engine::LoopType::Yoyo);
  }
  Engine::Tweens::Update(0, 0);  // every tween takes its start values
  for (auto _ : state) Engine::Tweens::Update(1.0f / 60, 1.0f / 60);
  if (Engine::Tweens::Count() != 10000) state.SkipWithError("tweens ended");
  perFrame(state);
  Engine::Loop::ResetState();
}
BENCHMARK(BM_Tweens10000_Update)->Unit(benchmark::kMicrosecond);

// 2000 particles that stay alive (long lives, no emission while measuring).
Engine::ParticleSystem* particleScene() {
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  auto* cam = Engine::World::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->Add<Engine::Camera>()->clearViewport = false;
  auto* ps = Engine::World::Create("confetti")->Add<Engine::ParticleSystem>();
  ps->Stop(true);
  ps->maxParticles = 2000;
  ps->startLifetime = {1e6f, 1e6f};
  ps->startSpeed = {0.5f, 2};
  ps->gravityModifier = 0.05f;
  ps->drag = 0.1f;
  ps->angularVelocity = {-90, 90};
  ps->sizeOverLifetime = {{0, 1}, {1, 0.5f}};
  ps->colorOverLifetime = {{0, Engine::Color(1, 1, 1, 1)}, {1, Engine::Color(1, 1, 1, 0)}};
  ps->Emit(2000);
  return ps;
}

void BM_Particles2000_Update(benchmark::State& state) {
  auto* ps = particleScene();
  for (auto _ : state) ps->Advance(1.0f / 60);
  if (ps->ParticleCount() != 2000) state.SkipWithError("particles died");
  perFrame(state);
  Engine::Loop::ResetState();
}
BENCHMARK(BM_Particles2000_Update)->Unit(benchmark::kMicrosecond);

void BM_Particles2000_Draw(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  Engine::Log::SetConsoleEcho(false);
  if (!Engine::Window::IsOpen()) {
    Engine::Window::Options o;
    o.hidden = true;
    Engine::Window::Open(o);
  }
  particleScene();
  Engine::FrameRenderer::DrawFrame();
  for (auto _ : state) Engine::FrameRenderer::DrawFrame();
  perFrame(state);
  Engine::Loop::ResetState();
}
BENCHMARK(BM_Particles2000_Draw)->Unit(benchmark::kMicrosecond);

}  // namespace

KIV_BENCH_TARGET("BM_PointerHitTest1000", 20);
KIV_BENCH_COMPARE("BM_PointerHitTest1000", "BM_PointerHitTest1000_BareBox2D", 2.5);
KIV_BENCH_TARGET("BM_Tweens10000_Update", 1000);
KIV_BENCH_TARGET("BM_Particles2000_Update", 1000);
