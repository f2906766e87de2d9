// The floating balloons game at its busiest: the sky full of rising balloons, two of them popped,
// one flying away in its sparkle, and the end celebration in the air (figures and targets:
// bench/SceneBench.h).
#include <vector>

#include "Compare.h"
#include "SceneBench.h"
#include "events/MouseEventType.h"
#include "games/floating_baloons/FloatingBaloons.h"

namespace {

using KivUtils::Events::MouseEventType;

void run(double seconds) {
  for (int i = 0; i < static_cast<int>(seconds / KivBench::kSceneStep); ++i) Engine::Loop::RunFrame(KivBench::kSceneStep);
}

Engine::TemplateRef skyFull(Engine::Handle<Engine::Component>& handle) {
  auto* game = Engine::World::FindComponent<FloatingBaloons>();
  if (!game) return {};
  handle = game;
  // Balloons from every spawn point, as after a while of play.
  game->spawnTimeMin = game->spawnTimeMax = 0.45f;
  run(7);
  std::vector<Engine::SceneObject*> baloons = game->Baloons();
  if (baloons.size() < 8) return {};
  int popped = 0;
  for (Engine::SceneObject* b : baloons) {
    const bool right = static_cast<int>(FloatingBaloons::FacesOf(*b)->CurrentChildIndex()) == game->CurrentFaceIndex();
    if (right && popped == 2) {
      game->BaloonClicked(b, MouseEventType::CLICK);
      break;
    }
    if (!right && popped < 2) {
      game->BaloonClicked(b, MouseEventType::CLICK);
      ++popped;
    }
  }
  return game->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Balloons", "cap1game6", skyFull);

}  // namespace

KIV_BENCH_TARGET("BM_GameBalloons_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameBalloons_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameBalloons_Draw", "BM_GameBalloons_BareSdl", 1.2);
