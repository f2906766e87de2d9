// The vegetable catcher at its busiest: the air full of throws, a vegetable bursting on its way to
// the bowl, a wrong thing puffing away, and the celebration throw with the end effect (figures and
// targets: bench/SceneBench.h).
#include <cmath>

#include "Compare.h"
#include "SceneBench.h"
#include "events/MouseEventType.h"
#include "games/vegetable_ninja/VegetableNinja.h"

namespace {

using KivUtils::Events::MouseEventType;

void run(double seconds) {
  for (int i = 0; i < static_cast<int>(seconds / KivBench::kSceneStep); ++i) Engine::Loop::RunFrame(KivBench::kSceneStep);
}

Engine::TemplateRef airFull(Engine::Handle<Engine::Component>& handle) {
  auto* game = Engine::World::FindComponent<VegetableNinja>();
  if (!game) return {};
  handle = game;
  // Throws close together, as after a while of play.
  game->spawnElementTimeMin = 0.3f;
  run(6);
  auto tapped = [&](bool vegetable) {
    for (auto* e : game->Elements())
      if (std::abs(e->transform().Position().x) < 6 && VegetableNinja::IsVegetable(*e) == vegetable) {
        game->ElementClicked(e, MouseEventType::CLICK);
        return true;
      }
    return false;
  };
  bool wrong = false, right = false;
  for (int f = 0; f < 1200 && !(wrong && right); ++f) {
    if (!wrong) wrong = tapped(false);
    if (wrong && !right) right = tapped(true);
    Engine::Loop::RunFrame(KivBench::kSceneStep);
  }
  if (!wrong || !right) return {};
  game->toAsk = 1;  // the vegetable in the air fills the bowl: the celebration throw follows
  return game->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Vegetables", "cap1game11", airFull);

}  // namespace

KIV_BENCH_TARGET("BM_GameVegetables_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameVegetables_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameVegetables_Draw", "BM_GameVegetables_BareSdl", 1.2);
