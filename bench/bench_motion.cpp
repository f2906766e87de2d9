// Motion and pointer figures: the pointer hit test over 1000 colliders (piled up under the centre,
// and spread over the screen) beside a bare Box2D query of the same scene, 10 000 running tweens,
// 2000 live particles.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdlib>
#include <string>
#include <tuple>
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

std::vector<std::string> tenLayers() {
  std::vector<std::string> layers{"Default"};
  for (int i = 1; i <= 10; ++i) layers.push_back("Layer" + std::to_string(i));
  return layers;
}

Engine::SceneObject* tappable(int i, const std::vector<std::string>& layers, Engine::Vec2 at, float size) {
  auto* o = Engine::World::Create("T" + std::to_string(i));
  o->transform.SetPosition({at.x, at.y, 0});
  auto* r = o->Add<Engine::SpriteRenderer>();
  r->sortingLayerName = layers[static_cast<std::size_t>(1 + i % 10)];
  r->sortingOrder = i % 7;
  o->Add<Engine::BoxCollider>()->size = {size, size};
  o->Add<KivUtils::Events::MouseEventSystem>();
  return o;
}

void sceneStart() {
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  Engine::SortingLayers::Set(tenLayers());
  auto* cam = Engine::World::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->Add<Engine::Camera>();
}

void sceneEnd() {
  Engine::Loop::ResetState();
  Engine::SortingLayers::Set({});
}

// 1000 tappable sprites on ten layers, all overlapping the centre of the screen.
void tappableScene() {
  sceneStart();
  const auto layers = tenLayers();
  Engine::Random::Seed(11);
  for (int i = 0; i < kColliders; ++i)
    tappable(i, layers, {Engine::Random::Range(-0.5f, 0.5f), Engine::Random::Range(-0.5f, 0.5f)}, 2);
  Engine::World::RunStarts();
  Engine::Physics::SyncTransforms();
}

// 1000 tappable sprites spread over the screen in a grid, apart from each other; the drawn order
// is mixed over the grid. Returns the objects by their place in the grid.
constexpr float kSpreadPitch = 0.4f;
std::vector<Engine::SceneObject*> spreadScene() {
  sceneStart();
  const auto layers = tenLayers();
  std::vector<Engine::SceneObject*> made;
  for (int i = 0; i < kColliders; ++i) {
    const int col = i % 40, row = i / 40;
    made.push_back(tappable((i * 367) % kColliders, layers, {(col - 19.5f) * kSpreadPitch, (row - 12) * kSpreadPitch}, 0.3f));
  }
  Engine::World::RunStarts();
  Engine::Physics::SyncTransforms();
  return made;
}

Engine::Vec3 screenAt(Engine::Vec2 world) { return Engine::Camera::Main()->WorldToScreen({world.x, world.y, 0}); }

KivUtils::Events::MouseEventProccessor* processor() { return KivUtils::Events::MouseEventProccessor::Instance(); }

// The hit test at one screen point, over and over; `want` is the object that must come out.
void hitLoop(benchmark::State& state, Engine::Vec3 at, const Engine::SceneObject* want) {
  auto* proc = processor();
  Engine::Collider* hit = proc->HitTest(at);
  if ((hit ? &hit->Object() : nullptr) != want) return state.SkipWithError("the hit test found another object");
  for (auto _ : state) benchmark::DoNotOptimize(proc->HitTest(at));
  perFrame(state);
}

// The topmost of the 1000 by their drawn order: the last made on the highest layer and order.
Engine::SceneObject* topmostOf(const std::vector<Engine::SceneObject*>& objects, bool top) {
  Engine::SceneObject* best = nullptr;
  auto key = [](Engine::SceneObject* o) {
    auto* r = o->Get<Engine::SpriteRenderer>();
    auto* c = o->Get<Engine::Collider>();
    if (!r || !c) return std::tuple(-2, 0, std::uint64_t{0});
    return std::tuple(KivUtils::Events::MouseEventProccessor::SortingLayerNumber(r->sortingLayerName), r->sortingOrder.get(),
                      c->Sequence());
  };
  for (auto* o : objects)
    if (!best || (top ? key(o) > key(best) : key(o) < key(best))) best = o;
  return best;
}

// Every collider under the point; the topmost of them wins.
void BM_PointerHitTest1000(benchmark::State& state) {
  tappableScene();
  const Engine::Vec2 centre{0, 0};
  std::vector<Engine::SceneObject*> all;
  for (Engine::Collider* c : Engine::Physics::OverlapPointAll(centre)) all.push_back(&c->Object());
  if (all.size() != static_cast<std::size_t>(kColliders)) state.SkipWithError("not every collider is under the point");
  else hitLoop(state, screenAt(centre), topmostOf(all, true));
  sceneEnd();
}
BENCHMARK(BM_PointerHitTest1000)->Unit(benchmark::kMicrosecond);

// Beside the same 1000, on nothing.
void BM_PointerHitTest1000_Nothing(benchmark::State& state) {
  tappableScene();
  hitLoop(state, screenAt({4, 3}), nullptr);
  sceneEnd();
}
BENCHMARK(BM_PointerHitTest1000_Nothing)->Unit(benchmark::kMicrosecond);

// One of the 1000 moved before every hit test: the boxes are taken again (and the physics shapes
// brought to their transforms, as for any query).
void BM_PointerHitTest1000_AfterAMove(benchmark::State& state) {
  tappableScene();
  auto* proc = processor();
  Engine::SceneObject* moved = Engine::World::Find("T500");
  const Engine::Vec3 at = screenAt({0, 0});
  float x = 0;
  for (auto _ : state) {
    x = x > 0.2f ? 0 : x + 0.01f;
    moved->transform.SetPosition({x, 0, 0});
    benchmark::DoNotOptimize(proc->HitTest(at));
  }
  perFrame(state);
  sceneEnd();
}
BENCHMARK(BM_PointerHitTest1000_AfterAMove)->Unit(benchmark::kMicrosecond);

// One of the 1000 changes its order in the layer before every hit test: the order is made again.
void BM_PointerHitTest1000_AfterAnOrderChange(benchmark::State& state) {
  tappableScene();
  auto* proc = processor();
  auto* r = Engine::World::Find("T500")->Get<Engine::SpriteRenderer>();
  const Engine::Vec3 at = screenAt({0, 0});
  int order = 0;
  for (auto _ : state) {
    r->sortingOrder = (order = (order + 1) % 9);
    benchmark::DoNotOptimize(proc->HitTest(at));
  }
  perFrame(state);
  sceneEnd();
}
BENCHMARK(BM_PointerHitTest1000_AfterAnOrderChange)->Unit(benchmark::kMicrosecond);

// One of the 1000 switched off or on before every hit test: the list is made again from the
// colliders (as when one comes or goes, or a component is added anywhere).
void BM_PointerHitTest1000_AfterAColliderSwitch(benchmark::State& state) {
  tappableScene();
  auto* proc = processor();
  auto* c = Engine::World::Find("T500")->Get<Engine::BoxCollider>();
  const Engine::Vec3 at = screenAt({0, 0});
  for (auto _ : state) {
    c->SetEnabled(!c->IsEnabled());
    benchmark::DoNotOptimize(proc->HitTest(at));
  }
  perFrame(state);
  sceneEnd();
}
BENCHMARK(BM_PointerHitTest1000_AfterAColliderSwitch)->Unit(benchmark::kMicrosecond);

// Reference: the same point query straight on the Box2D world, collecting the fixtures. With
// `move`, one collider moves before every query, as in the benchmark above.
void bareQuery(benchmark::State& state, bool move) {
  tappableScene();
  Engine::SceneObject* moved = Engine::World::Find("T500");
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
  float x = 0;
  for (auto _ : state) {
    if (move) {
      x = x > 0.2f ? 0 : x + 0.01f;
      moved->transform.SetPosition({x, 0, 0});
    }
    b2World* world = Engine::Physics::NativeWorld();  // brings the shapes to their transforms
    q.hits.clear();
    world->QueryAABB(&q, box);
    benchmark::DoNotOptimize(q.hits.data());
  }
  if (q.hits.size() != static_cast<std::size_t>(kColliders)) state.SkipWithError("not every collider was under the point");
  perFrame(state);
  sceneEnd();
}
void BM_PointerHitTest1000_BareBox2D(benchmark::State& state) { bareQuery(state, false); }
BENCHMARK(BM_PointerHitTest1000_BareBox2D)->Unit(benchmark::kMicrosecond);
void BM_PointerHitTest1000_AfterAMove_BareBox2D(benchmark::State& state) { bareQuery(state, true); }
BENCHMARK(BM_PointerHitTest1000_AfterAMove_BareBox2D)->Unit(benchmark::kMicrosecond);

// Spread over the screen: on the topmost, on the lowest in drawn order (every box above it is
// looked at), and in a gap between them.
void BM_PointerHitTestSpread1000_Topmost(benchmark::State& state) {
  auto made = spreadScene();
  Engine::SceneObject* top = topmostOf(made, true);
  hitLoop(state, screenAt(top->transform.Position().xy()), top);
  sceneEnd();
}
BENCHMARK(BM_PointerHitTestSpread1000_Topmost)->Unit(benchmark::kMicrosecond);

void BM_PointerHitTestSpread1000_Lowest(benchmark::State& state) {
  auto made = spreadScene();
  Engine::SceneObject* low = topmostOf(made, false);
  hitLoop(state, screenAt(low->transform.Position().xy()), low);
  sceneEnd();
}
BENCHMARK(BM_PointerHitTestSpread1000_Lowest)->Unit(benchmark::kMicrosecond);

void BM_PointerHitTestSpread1000_Nothing(benchmark::State& state) {
  auto made = spreadScene();
  const Engine::Vec2 gap = made[420]->transform.Position().xy() + Engine::Vec2{kSpreadPitch / 2, kSpreadPitch / 2};
  hitLoop(state, screenAt(gap), nullptr);
  sceneEnd();
}
BENCHMARK(BM_PointerHitTestSpread1000_Nothing)->Unit(benchmark::kMicrosecond);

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

KIV_BENCH_TARGET("BM_PointerHitTest1000", 8);
KIV_BENCH_COMPARE("BM_PointerHitTest1000", "BM_PointerHitTest1000_BareBox2D", 1.0);
KIV_BENCH_TARGET("BM_PointerHitTest1000_Nothing", 1);
KIV_BENCH_TARGET("BM_PointerHitTest1000_AfterAnOrderChange", 8);
KIV_BENCH_COMPARE("BM_PointerHitTest1000_AfterAMove", "BM_PointerHitTest1000_AfterAMove_BareBox2D", 1.2);
KIV_BENCH_TARGET("BM_PointerHitTestSpread1000_Topmost", 1);
KIV_BENCH_TARGET("BM_PointerHitTestSpread1000_Nothing", 1);
KIV_BENCH_TARGET("BM_PointerHitTestSpread1000_Lowest", 8);
KIV_BENCH_TARGET("BM_Tweens10000_Update", 1000);
KIV_BENCH_TARGET("BM_Particles2000_Update", 1000);
