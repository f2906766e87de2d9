// The platform run at its busiest: the runner standing before the plank with the bees and the
// lift moving, the end celebration at its fullest where the camera looks (figures and targets:
// bench/SceneBench.h), and one physics step of the whole course.
#include "Compare.h"
#include "SceneBench.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "games/platform_run/PlatformRunGame.h"

namespace {

Engine::TemplateRef beforeThePlank(Engine::Handle<Engine::Component>& handle) {
  auto* game = Engine::World::FindComponent<PlatformRunGame>();
  if (!game) return {};
  handle = game;
  // Run to the near side of the plank, as a child would, and stand there: the bees, the plank
  // and the lift keep moving, the runner stands on the ground in view.
  Engine::Input::InjectButton(0, true, {640, 420});
  for (int f = 0; f < 60 * 10 && game->humanTransform->transform.Position().x < 29; ++f)
    Engine::Loop::RunFrame(KivBench::kSceneStep);
  Engine::Input::InjectButton(0, false, {640, 420});
  for (int f = 0; f < 30; ++f) Engine::Loop::RunFrame(KivBench::kSceneStep);
  if (!game->CanClick() || game->Deaths() != 0) return {};
  return game->endGameEffect;
}

Engine::Vec3 inView() {
  Engine::Camera* cam = Engine::Camera::Main();
  const Engine::Vec3 p = cam ? cam->transform().Position() : Engine::Vec3{};
  return {p.x, p.y, 0};
}

const KivBench::SceneOptions kOptions{inView};
const bool registered = KivBench::RegisterSceneBenchmarks("Run", "cap1game16", beforeThePlank, kOptions);

// One physics step of the whole course: the runner's step, the movers' bodies brought to their
// places, the simulation and the contact callbacks.
void BM_GameRun_PhysicsStep(benchmark::State& state) {
  KivBench::SceneGame& g = KivBench::Scene("cap1game16", beforeThePlank, kOptions);
  if (!g.ok) return state.SkipWithError("the game scene did not come up (content built?)");
  const auto step = static_cast<float>(Engine::Loop::FixedPhysicsStep());
  for (auto _ : state) Engine::Physics::Step(step);
  state.counters["colliders"] = Engine::Physics::ColliderCount();
  state.counters["bodies"] = Engine::Physics::BodyCount();
}
BENCHMARK(BM_GameRun_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

KIV_BENCH_TARGET("BM_GameRun_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameRun_PhysicsStep", 1000);
KIV_BENCH_TARGET("BM_GameRun_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameRun_Draw", "BM_GameRun_BareSdl", 1.2);
