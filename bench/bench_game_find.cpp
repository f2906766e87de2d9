// Find the animals at its busiest: five animals found and breathing in the picture, the sixth one's
// silhouette blinking, a wrong card gone in a puff, the end celebration at its fullest (figures and
// targets: bench/SceneBench.h).
#include "Compare.h"
#include "SceneBench.h"
#include "games/find_the_animals/FindTheAnimals.h"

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

// The last question waits for its right card, so the game never ends under the benchmark.
Engine::TemplateRef lastAnimalAsked(Engine::Handle<Engine::Component>& game) {
  auto* g = Engine::World::FindComponent<FindTheAnimals>();
  if (!g || g->rightSideAnimals.size() < 2) return {};
  game = g;
  for (int q = 0; q < g->animalsToAsk; ++q) {
    if (!runUntil([g] { return g->CanClick(); })) return {};
    const int right = g->GoodRightAnimalIndex();
    if (q + 1 == g->animalsToAsk) {
      g->RightSideAnimalClicked(g->rightSideAnimals[right == 0 ? 1u : 0u].Get(), MouseEventType::CLICK);
      break;
    }
    g->RightSideAnimalClicked(g->rightSideAnimals[static_cast<std::size_t>(right)].Get(), MouseEventType::CLICK);
    if (!runUntil([g] { return !g->CanClick() && g->AskedPicture()->ActiveSelf(); })) return {};
  }
  return g->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Find", "cap1game4", lastAnimalAsked);

}  // namespace

KIV_BENCH_TARGET("BM_GameFind_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameFind_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameFind_Draw", "BM_GameFind_BareSdl", 1.2);
