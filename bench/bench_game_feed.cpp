// The feed-the-animals game at its busiest: all three animals up, a piece flying to the fourth
// question's animal, and the end-of-game confetti in the air (figures and targets:
// bench/SceneBench.h).
#include <cmath>
#include <string>

#include "Compare.h"
#include "SceneBench.h"
#include "common/StringUtils.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"
#include "games/feed_the_animals/FeedTheAnimals.h"

namespace {

using Engine::SceneObject;
using KivUtils::Visual::ObjectSequence;

template <typename P>
bool runUntil(P pred, double seconds = 10) {
  for (int i = 0; i < static_cast<int>(seconds / KivBench::kSceneStep); ++i) {
    if (pred()) return true;
    Engine::Loop::RunFrame(KivBench::kSceneStep);
  }
  return pred();
}

bool still(const ObjectSequence* bubble, float scale) {
  return !Engine::Tweens::IsTweening(bubble->transform()) && std::abs(bubble->transform().LocalScale().x - scale) < 0.01f;
}

// The button of the food the bubble asks for.
SceneObject* rightButton(const FeedTheAnimals& game, const ObjectSequence& bubble) {
  const std::string food = bubble.CurrentChild()->Name();
  for (const auto& b : game.foodButtons)
    if (KivUtils::Common::StringUtils::ToLower(b->Name()) == food) return b.Get();
  return nullptr;
}

void click(SceneObject* button) {
  button->Get<KivUtils::Events::MouseEventSystem>()->dispatchMouse(KivUtils::Events::MouseEventType::CLICK);
}

Engine::TemplateRef animalsUp(Engine::Handle<Engine::Component>& handle) {
  auto* game = Engine::World::FindComponent<FeedTheAnimals>();
  if (!game || game->bubbles.size() != 3) return {};
  handle = game;
  // The first three questions answered: every animal is up.
  for (std::size_t q = 0; q < 3; ++q) {
    ObjectSequence* bubble = game->bubbles[q].Get();
    if (!runUntil([&] { return still(bubble, 1); })) return {};
    SceneObject* button = rightButton(*game, *bubble);
    if (!button) return {};
    if (!runUntil([&] {
          click(button);  // taken only when the game is ready for the next piece
          return still(bubble, 0);
        }, 30))
      return {};
  }
  ObjectSequence* bubble = game->bubbles[0].Get();
  if (!runUntil([&] { return still(bubble, 1); })) return {};
  if (SceneObject* button = rightButton(*game, *bubble)) click(button);  // a piece in the air
  return game->endGameEffect;
}

const bool registered = KivBench::RegisterSceneBenchmarks("Feed", "cap1game1", animalsUp);

}  // namespace

KIV_BENCH_TARGET("BM_GameFeed_ColdLoad/iterations:1/manual_time", 50000);
KIV_BENCH_TARGET("BM_GameFeed_Frame", 4000);
KIV_BENCH_COMPARE("BM_GameFeed_Draw", "BM_GameFeed_BareSdl", 1.2);
