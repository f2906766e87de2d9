// The groups-around-the-number games (both variants) at their busiest: every group turning and
// the end celebration at its fullest (figures and targets: bench/SceneBench.h). The first variant
// runs all its benchmarks before the second loads.
#include "Compare.h"
#include "SceneBench.h"
#include "games/rotating_around_number/RotatingAroundNumberBase.h"

namespace {

Engine::TemplateRef carouselAtSpeed(Engine::Handle<Engine::Component>& game) {
  auto* g = Engine::World::FindComponent<RotatingAroundNumberBase>();
  if (!g) return {};
  game = g;
  for (int f = 0; f < 60 * 3; ++f) Engine::Loop::RunFrame(KivBench::kSceneStep);
  return g->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Groups", "cap1game14", carouselAtSpeed) &&
                        KivBench::RegisterSceneBenchmarks("GroupsPlain", "cap1game15", carouselAtSpeed);

}  // namespace

KIV_BENCH_TARGET("BM_GameGroups_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameGroups_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameGroups_Draw", "BM_GameGroups_BareSdl", 1.2);
KIV_BENCH_TARGET("BM_GameGroupsPlain_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameGroupsPlain_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameGroupsPlain_Draw", "BM_GameGroupsPlain_BareSdl", 1.2);
