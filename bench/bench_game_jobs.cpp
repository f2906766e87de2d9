// Discover the jobs at its busiest: the last job's person at the front, a wrong tool gone, the
// right tool waiting on its plate, the end celebration at its fullest (figures and targets:
// bench/SceneBench.h).
#include "Compare.h"
#include "SceneBench.h"
#include "games/discover_jobs/DiscoverJobs.h"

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

// The last job waits for its tool, so the game never ends under the benchmark.
Engine::TemplateRef lastToolAsked(Engine::Handle<Engine::Component>& game) {
  auto* g = Engine::World::FindComponent<DiscoverJobs>();
  if (!g || g->jobHumans.size() < 2 || g->jobCircles.size() < 2) return {};
  game = g;
  auto other = [](const auto& row, int right) { return row[right == 0 ? 1u : 0u].Get(); };
  const int jobs = static_cast<int>(g->jobHumans[0]->children.size());
  for (int q = 0; q < jobs; ++q) {
    const bool last = q + 1 == jobs;
    if (!runUntil([g] { return g->CanClickHuman(); })) return {};
    if (last) g->JobHumanClicked(other(g->jobHumans, g->GoodJobIndex()), MouseEventType::CLICK);
    g->JobHumanClicked(g->jobHumans[static_cast<std::size_t>(g->GoodJobIndex())].Get(), MouseEventType::CLICK);
    if (!runUntil([g] { return g->CanClickCircle(); })) return {};
    if (last) {
      g->JobCircleClicked(other(g->jobCircles, g->GoodJobIndex()), MouseEventType::CLICK);
      break;
    }
    g->JobCircleClicked(g->jobCircles[static_cast<std::size_t>(g->GoodJobIndex())].Get(), MouseEventType::CLICK);
    if (!runUntil([g, q] { return g->JobsAsked() > q + 1; })) return {};
  }
  return g->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Jobs", "cap1game8", lastToolAsked);

}  // namespace

KIV_BENCH_TARGET("BM_GameJobs_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameJobs_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameJobs_Draw", "BM_GameJobs_BareSdl", 1.2);
