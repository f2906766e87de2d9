// The butterfly game at its busiest: the second level's four flowers up, a wrong one shaking, the
// butterfly on its way to the right one, and the end celebration in the air (figures and targets:
// bench/SceneBench.h).
#include <cstddef>

#include "Compare.h"
#include "SceneBench.h"
#include "events/MouseEventType.h"
#include "games/butterfly_with_flower/ButterflyWithFlower.h"

namespace {

using KivUtils::Events::MouseEventType;

void run(double seconds) {
  for (int i = 0; i < static_cast<int>(seconds / KivBench::kSceneStep); ++i) Engine::Loop::RunFrame(KivBench::kSceneStep);
}

Engine::TemplateRef secondLevel(Engine::Handle<Engine::Component>& handle) {
  auto* game = Engine::World::FindComponent<ButterflyWithFlower>();
  if (!game) return {};
  handle = game;
  // The first level answered at once, as a quick child would.
  for (int q = 0; q < 3; ++q) {
    for (int f = 0; f < 600 && !game->CanClick(); ++f) Engine::Loop::RunFrame(KivBench::kSceneStep);
    if (!game->CanClick()) return {};
    game->FlowerClicked(game->flowers[static_cast<std::size_t>(game->ButterFlyColorIndex())].Get(), MouseEventType::CLICK);
  }
  for (int f = 0; f < 900 && !(game->CanClick() && game->Level() == 1); ++f) Engine::Loop::RunFrame(KivBench::kSceneStep);
  if (game->Level() != 1) return {};
  run(2.5);  // the butterfly on its way across
  const int right = game->ButterFlyColorIndex();
  game->FlowerClicked(game->flowers[static_cast<std::size_t>(right == 3 ? 4 : 3)].Get(), MouseEventType::CLICK);
  game->FlowerClicked(game->flowers[static_cast<std::size_t>(right)].Get(), MouseEventType::CLICK);
  return game->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Butterfly", "cap1game13", secondLevel);

}  // namespace

KIV_BENCH_TARGET("BM_GameButterfly_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameButterfly_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameButterfly_Draw", "BM_GameButterfly_BareSdl", 1.2);
