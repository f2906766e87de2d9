// The animal homes game at its busiest: every animal in its home, the homes on screen and the end
// celebration at its fullest (figures and targets: bench/SceneBench.h).
#include "Compare.h"
#include "SceneBench.h"
#include "events/MouseEventType.h"
#include "games/animal_homes/AnimalHomes.h"

namespace {

using KivUtils::Events::MouseEventType;

void pairAnimal(AnimalHomes* g, int i) {
  auto* animal = g->animals[static_cast<std::size_t>(i)].Get();
  g->AnimalClicked(animal, MouseEventType::CLICK);
  for (const auto& home : g->holes)
    if (AnimalHomes::KeyOf(home.Get()->Object().Name()) == AnimalHomes::KeyOf(animal->Object().Name()))
      g->HoleClicked(home.Get(), MouseEventType::CLICK);
}

Engine::TemplateRef everyAnimalHome(Engine::Handle<Engine::Component>& handle) {
  for (int i = 0; i < static_cast<int>(1.5 / KivBench::kSceneStep); ++i) Engine::Loop::RunFrame(KivBench::kSceneStep);
  auto* game = Engine::World::FindComponent<AnimalHomes>();
  if (!game || game->animals.size() < 3) return {};
  handle = game;
  // Every animal into its home, as a child would.
  for (int i = 0; i < 3; ++i) {
    pairAnimal(game, i);
    for (int f = 0; f < 600 && game->AnimalsMatched() <= i; ++f) Engine::Loop::RunFrame(KivBench::kSceneStep);
  }
  // The game's own end effect would leave the scene when it ends.
  if (Engine::SceneObject* own = Engine::World::FindPath("AnimalHomesEnd")) Engine::Destroy(own);
  return game->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Homes", "cap1game2", everyAnimalHome);

}  // namespace

KIV_BENCH_TARGET("BM_GameHomes_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameHomes_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameHomes_Draw", "BM_GameHomes_BareSdl", 1.2);
