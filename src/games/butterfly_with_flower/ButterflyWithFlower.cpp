/*
 * Plays a colour-matching game over two levels. StartGame runs once per question, not once per
 * game: it raises the level's flowers, draws a colour and, after a wait, has the butterfly
 * spawned. The right tap in FlowerClicked sends the butterfly to its flower; ButterflyMoveDone
 * then lowers the flowers and returns to StartGame, or ends the game after the second level.
 * butterFlyColorIndex names both the right flower and the butterfly's child, so flowers and
 * children must be in the same order.
 */
#include "games/butterfly_with_flower/ButterflyWithFlower.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponents.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(ButterflyWithFlower);

using Engine::Ease;
using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::Visual::ObjectSequence;

namespace {

constexpr int kFirstLevelFlowers = 3;
constexpr int kSecondLevelQuestions = 4;
// Local to the flower, so the butterfly has to be its child before it moves here.
const Vec3 kSettledAt{0.15f, 2.95f, 0};

void setWorldY(Engine::Transform& t, float y) {
  Vec3 p = t.Position();
  p.y = y;
  t.SetPosition(p);
}

}  // namespace

bool ButterflyWithFlower::AlreadyClicked(const SceneObject* flower) const {
  return std::any_of(alreadyClicked.begin(), alreadyClicked.end(), [flower](const auto& h) { return h.Get() == flower; });
}

int ButterflyWithFlower::flowerIndex(const SceneObject* flower) const {
  for (std::size_t i = 0; i < flowers.size(); ++i)
    if (flowers[i].Get() == flower) return static_cast<int>(i);
  return -1;
}

void ButterflyWithFlower::OnStart() {
  SetUpSounds();

  // Empty entries are refused here because later loops use the flowers without a null check.
  if (flowers.empty() || !butterflyTemplate || !butterflySpawnPoint ||
      std::any_of(flowers.begin(), flowers.end(), [](const auto& f) { return !f; })) {
    throw std::logic_error("ButterflyWithFlower needs its flowers, a butterfly template and a spawn point!");
  }
  for (const auto& f : flowers) {
    SceneObject* flower = f.Get();
    flowerOriginalPositions.push_back(flower->transform.Position());
    setWorldY(flower->transform, kHiddenY);
    flower->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<ButterflyWithFlower>(this),
                                                                &ButterflyWithFlower::FlowerClicked);
  }
  const int firstLevel = std::min(kFirstLevelFlowers, static_cast<int>(flowers.size()));
  // No automatic reset is needed: a level asks at most as many questions as its range has colours,
  // and a repeated flight draws nothing.
  rndColor.emplace(0, firstLevel - 1, false);
  flowersShown = 0;
  StartGame();
}

void ButterflyWithFlower::StartGame() {
  if (SceneObject* old = spawnedButterfly.Get()) Engine::Destroy(old);
  spawnedButterfly.Reset();
  alreadyClicked.clear();
  const int count = static_cast<int>(flowers.size());
  if (level == 0) {
    maxFlowers = std::min(kFirstLevelFlowers, count);
    startI = 0;
  } else {
    // The second level uses the flowers from index 3 on. With 7 or more in the scene it asks 4
    // questions; with 5 it has only indices 3 and 4 and asks 2.
    maxFlowers = count;
    startI = kFirstLevelFlowers;
  }
  // A level asks each of its colours once: with fewer flowers than questions it asks fewer,
  // and with none (a scene of three flowers) the game ends instead of drawing from nothing.
  flowersToShow = std::min(level == 0 ? kFirstLevelFlowers : kSecondLevelQuestions, std::max(0, maxFlowers - startI));
  if (flowersToShow == 0) {
    Engine::Log::Warning("ButterflyWithFlower: no flowers for the second level; the game ends.");
    endGame();
    return;
  }
  for (int i = startI; i < maxFlowers; ++i) {
    SceneObject* flower = flowers[static_cast<std::size_t>(i)].Get();
    if (!flower->ActiveSelf()) flower->SetActive(true);
    Tweens::MoveY(flower->transform, flowerOriginalPositions[static_cast<std::size_t>(i)].y, moveTime).SetEase(Ease::InOutQuad);
  }
  butterFlyColorIndex = rndColor->getRandom(false);
  // The wait is just longer than the slide, so the butterfly appears once the flowers are up, and
  // taps count from then on.
  CallAfter(moveTime + 0.01, [this] { SpawnButerfly(); });
}

void ButterflyWithFlower::SpawnButerfly() {
  SceneObject* butterfly = Engine::Spawn(*butterflyTemplate, butterflySpawnPoint->transform.Position());
  if (!butterfly) return;
  butterfly->transform.SetEulerAngles({});
  if (auto* colours = butterfly->Get<ObjectSequence>()) colours->setCurrentChildIndex(butterFlyColorIndex);
  spawnedButterfly = butterfly;
  butterfliesSpawned += 1;
  if (auto* path = butterfly->Get<Engine::TweenPath>()) {
    Engine::Handle<ButterflyWithFlower> self(this);
    path->Completed.Subscribe([self] {
      if (ButterflyWithFlower* game = self.Get()) game->pathDone();
    });
  } else {
    Engine::Log::Warning("ButterflyWithFlower: the butterfly has no path to fly.");
  }
  canClick = true;
}

// The same colour flies again until it is answered.
void ButterflyWithFlower::pathDone() {
  if (SceneObject* b = spawnedButterfly.Get()) Engine::Destroy(b);
  spawnedButterfly.Reset();
  SpawnButerfly();
}

void ButterflyWithFlower::FlowerClicked(SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick || !target || AlreadyClicked(target)) return;
  Engine::Transform& flower = target->transform;
  if (flowerIndex(target) != butterFlyColorIndex) {
    Engine::Log::Info("Bad click!");
    PlaySound(_badFXSoundclip);
    if (badEffect) {
      if (SceneObject* fx = Engine::Spawn(*badEffect, flower.Position())) fx->transform.SetEulerAngles({});
    }
    Tweens::ShakePosition(flower, 0.3f, 1, {10, 90, false, true, Engine::ShakeRandomness::Full});
    // A wrong flower stays in this list until the next question, so tapping it again neither
    // shakes it nor plays the sound.
    alreadyClicked.emplace_back(target);
    return;
  }
  canClick = false;
  Engine::Log::Info("Good click!");
  RightAnswerGiven();
  PlaySound(_goodFXSoundclip);
  if (goodEffect) {
    if (SceneObject* fx = Engine::Spawn(*goodEffect, flower.Position() + Vec3{0, 2, 0})) fx->transform.SetEulerAngles({});
  }
  Tweens::PunchScale(flower, {0.12f, 0.12f, 0}, 0.4f, 6);
  SceneObject* butterfly = spawnedButterfly.Get();
  if (!butterfly) {
    ButterflyMoveDone();
    return;
  }
  // The flight must end here: if it completed, pathDone would destroy the butterfly while it
  // settles on the flower.
  if (auto* path = butterfly->Get<Engine::TweenPath>()) path->Kill();
  Engine::Transform& t = butterfly->transform;
  // A butterfly to the right of the flower is mirrored before it heads left, so an x scale of 1
  // becomes -1.
  if (t.Position().x > flower.Position().x) {
    Vec3 s = t.LocalScale();
    s.x = -s.x;
    t.SetLocalScale(s);
  }
  // Parenting comes before the move because the target is in the flower's space; it also takes the
  // butterfly down with the flower afterwards.
  t.SetParent(&flower, true);
  Engine::Handle<ButterflyWithFlower> self(this);
  Tweens::LocalMove(t, kSettledAt, butterflyMoveToFlowerTime).SetEase(Ease::InOutQuad).OnComplete([self] {
    if (ButterflyWithFlower* game = self.Get()) game->ButterflyMoveDone();
  });
}

void ButterflyWithFlower::ButterflyMoveDone() {
  flowersShown += 1;
  if (flowersShown >= flowersToShow) {
    level += 1;
    if (level >= 2) {
      endGame();
      return;
    }
    flowersShown = 0;
    // With exactly three flowers this range is 3 to 2, which is empty; StartGame ends the game
    // before drawing from it.
    rndColor.emplace(kFirstLevelFlowers, static_cast<int>(flowers.size()) - 1, false);
  }
  // startI and maxFlowers still describe the level just played, even when level has gone up, so
  // the old flowers are the ones lowered. StartGame updates both after the slide.
  for (int i = startI; i < maxFlowers; ++i)
    Tweens::MoveY(flowers[static_cast<std::size_t>(i)]->transform, kHiddenY, moveTime).SetEase(Ease::InOutQuad);
  CallAfter(moveTime + 0.01, [this] { StartGame(); });
}

void ButterflyWithFlower::endGame() {
  canClick = false;
  PlaySound(_endGameFXSoundclip);
  SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  // Without an event to wait for, EndGameEffectDone is called directly, so the game still reaches
  // Die.
  if (!done) {
    Engine::Log::Error("ButterflyWithFlower: the end effect has no particle done event; ending at once.");
    EndGameEffectDone(nullptr);
    return;
  }
  fx->transform.SetEulerAngles({});
  done->ParticleSystemDone.Subscribe(Engine::Handle<ButterflyWithFlower>(this), &ButterflyWithFlower::EndGameEffectDone);
}

void ButterflyWithFlower::EndGameEffectDone(ParticleSystemEvent*) {
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

std::vector<SceneObject*> ButterflyWithFlower::RightAnswersNow() const {
  // The index is checked before it is cast to an unsigned size, and no answer is given while taps
  // do not count.
  if (!canClick || butterFlyColorIndex < 0 || butterFlyColorIndex >= static_cast<int>(flowers.size())) return {};
  SceneObject* flower = flowers[static_cast<std::size_t>(butterFlyColorIndex)].Get();
  if (!flower) return {};
  return {flower};
}
