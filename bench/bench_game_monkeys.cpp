// Monkeys catch bananas at its busiest: the last round with four monkeys under four bunches, idle
// animations, and the end celebration at its fullest (figures and targets: bench/SceneBench.h).
#include "Compare.h"
#include "SceneBench.h"
#include "games/monkey_catch_banana/MonkeyCatchBanana.h"

namespace {

Engine::TemplateRef lastRound(Engine::Handle<Engine::Component>& game) {
  auto* g = Engine::World::FindComponent<MonkeyCatchBanana>();
  if (!g) return {};
  game = g;
  // Rounds one to four caught at once: round five comes in with every monkey.
  for (int round = 1; round < 5; ++round) {
    g->BananasFallDone();
    for (int f = 0; f < 60 * 4; ++f) Engine::Loop::RunFrame(KivBench::kSceneStep);
  }
  return g->Round() == 5 ? g->endGameEffect : Engine::TemplateRef{};
}

const bool registered = KivBench::RegisterSceneBenchmarks("Monkeys", "cap1game3", lastRound);

}  // namespace

KIV_BENCH_TARGET("BM_GameMonkeys_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameMonkeys_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameMonkeys_Draw", "BM_GameMonkeys_BareSdl", 1.2);
