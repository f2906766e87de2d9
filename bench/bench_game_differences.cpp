// Find the differences at its busiest: three differences found and lit, a wrong element shaking in
// its puff, the creatures breathing in both copies, the end celebration at its fullest (figures and
// targets: bench/SceneBench.h).
#include <algorithm>

#include "Compare.h"
#include "SceneBench.h"
#include "games/find_the_differences/FindTheDifferences.h"

namespace {

using KivUtils::Events::MouseEventType;

template <typename P>
bool runUntil(P pred) {
  for (int f = 0; f < 60 * 10; ++f) {
    if (pred()) return true;
    Engine::Loop::RunFrame(KivBench::kSceneStep);
  }
  return pred();
}

// The last difference stays unfound, so the game never ends under the benchmark.
Engine::TemplateRef lastDifferenceLeft(Engine::Handle<Engine::Component>& game) {
  auto* g = Engine::World::FindComponent<FindTheDifferences>();
  if (!g || g->DifferencesToFind() < 2) return {};
  game = g;
  const auto& differing = g->DifferentIndexes();
  for (std::size_t d = 0; d + 1 < differing.size(); ++d) {
    if (!runUntil([g] { return g->CanClick(); })) return {};
    const int i = differing[d];
    if (g->LeftElement(i)->ActiveSelf())
      g->LeftImageClicked(g->LeftElement(i), MouseEventType::CLICK);
    else
      g->RightImageClicked(g->RightElement(i), MouseEventType::CLICK);
  }
  if (!runUntil([g] { return g->CanClick(); })) return {};
  for (int i = 0; i < g->ElementCount(); ++i)
    if (std::find(differing.begin(), differing.end(), i) == differing.end()) {
      g->LeftImageClicked(g->LeftElement(i), MouseEventType::CLICK);
      break;
    }
  return g->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Differences", "cap1game5", lastDifferenceLeft);

}  // namespace

KIV_BENCH_TARGET("BM_GameDifferences_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameDifferences_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameDifferences_Draw", "BM_GameDifferences_BareSdl", 1.2);
