// The catch-the-eggs game at its busiest: an egg in the air, every hen animating, broken eggs
// fading and the end celebration at its fullest (figures and targets: bench/SceneBench.h).
#include "Compare.h"
#include "SceneBench.h"
#include "games/catch_the_eggs/No_Pagadi.h"

namespace {

Engine::TemplateRef eggInTheAir(Engine::Handle<Engine::Component>& handle) {
  auto* game = Engine::World::FindComponent<No_Pagadi>();
  if (!game) return {};
  handle = game;
  game->eggsToAsk = 1 << 30;  // the game never ends under the benchmark
  // Until the first egg is in the air (the hens laying, the first eggs breaking).
  for (int f = 0; f < 600 && !game->FallingEgg(); ++f) Engine::Loop::RunFrame(KivBench::kSceneStep);
  if (!game->FallingEgg() && game->EggsBroken() + game->AskedEggs() == 0) return {};
  return game->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Eggs", "cap1game10", eggInTheAir);

}  // namespace

KIV_BENCH_TARGET("BM_GameEggs_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameEggs_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameEggs_Draw", "BM_GameEggs_BareSdl", 1.2);
