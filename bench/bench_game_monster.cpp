// The monster game at its busiest: the belt full of shapes, a right one flying into the mouth, a
// wrong one puffing away, and the end celebration in the air (figures and targets:
// bench/SceneBench.h).
#include <cmath>

#include "Compare.h"
#include "SceneBench.h"
#include "events/MouseEventType.h"
#include "games/monster_eats_colored_shapes/MonsterEatsColoredShapes.h"

namespace {

using KivUtils::Events::MouseEventType;

void run(double seconds) {
  for (int i = 0; i < static_cast<int>(seconds / KivBench::kSceneStep); ++i) Engine::Loop::RunFrame(KivBench::kSceneStep);
}

Engine::TemplateRef beltFull(Engine::Handle<Engine::Component>& handle) {
  auto* game = Engine::World::FindComponent<MonsterEatsColoredShapes>();
  if (!game) return {};
  handle = game;
  run(1.2);
  // A belt full of shapes, as after a while of play.
  game->formSpawnTime = 0.6f;
  run(8);
  auto tapped = [&](bool right) {
    for (auto* f : game->Forms())
      if (std::abs(f->transform().Position().x) < 6 &&
          (MonsterEatsColoredShapes::ColorOf(*f) == game->CurrentMonsterIndex()) == right) {
        game->FormClicked(f, MouseEventType::CLICK);
        return true;
      }
    return false;
  };
  if (!tapped(false) || !tapped(true)) return {};
  return game->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Monster", "cap1game9", beltFull);

}  // namespace

KIV_BENCH_TARGET("BM_GameMonster_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameMonster_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameMonster_Draw", "BM_GameMonster_BareSdl", 1.2);
