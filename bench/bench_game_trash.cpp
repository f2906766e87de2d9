// Sort the trash at its busiest: a piece rising under the blinking arrow and the end celebration
// at its fullest (figures and targets: bench/SceneBench.h).
#include "Compare.h"
#include "SceneBench.h"
#include "games/sort_the_trash/SortTheTrash.h"

namespace {

Engine::TemplateRef pieceRising(Engine::Handle<Engine::Component>& game) {
  auto* g = Engine::World::FindComponent<SortTheTrash>();
  if (!g) return {};
  game = g;
  for (int f = 0; f < 60 * 2; ++f) Engine::Loop::RunFrame(KivBench::kSceneStep);
  return g->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Trash", "cap1game12", pieceRising);

}  // namespace

KIV_BENCH_TARGET("BM_GameTrash_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameTrash_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameTrash_Draw", "BM_GameTrash_BareSdl", 1.2);
