// Decorate the bouquet at its busiest: four flowers uncovered and swaying, the last question mark
// breathing over its place, a wrong flower button gone in a puff, the board full of buttons, the
// end celebration at its fullest (figures and targets: bench/SceneBench.h).
#include "Compare.h"
#include "SceneBench.h"
#include "games/decorate_flower_pack/DecorateFlowerPack.h"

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

// The last flower waits for its button, so the game never ends under the benchmark.
Engine::TemplateRef lastFlowerAsked(Engine::Handle<Engine::Component>& game) {
  auto* g = Engine::World::FindComponent<DecorateFlowerPack>();
  if (!g || g->flowers.empty()) return {};
  game = g;
  const int places = static_cast<int>(g->flowers.size());
  for (int q = 0; q < places; ++q) {
    if (!runUntil([g, q] { return g->CanClick() && g->AskedFlowersCount() == q + 1; })) return {};
    Engine::SceneObject* right = g->RightFlowerButton();
    if (!right) return {};
    if (q + 1 == places) {
      for (const auto& b : g->answerButtons[0])
        if (b.Get() != right) {
          g->FlowerButtonClicked(b.Get(), MouseEventType::CLICK);
          break;
        }
      break;
    }
    g->FlowerButtonClicked(right, MouseEventType::CLICK);
  }
  return g->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Bouquet", "cap1game7", lastFlowerAsked);

}  // namespace

KIV_BENCH_TARGET("BM_GameBouquet_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameBouquet_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameBouquet_Draw", "BM_GameBouquet_BareSdl", 1.2);
