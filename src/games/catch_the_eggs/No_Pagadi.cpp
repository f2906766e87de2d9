/*
 * Runs the eggs as a chain: a routine picks a lane, lets the hen announce it, waits and drops an
 * egg. That egg ends either in the basket's collider event or at the end of its fall tween, and
 * both ends start the next routine, until enough eggs are caught. The arrows work independently of
 * this chain: canClick only holds them back while the basket moves and closes them at the end. The
 * last catch clears what is left and hands over to the end effect, whose done event ends the game.
 */
#include "games/catch_the_eggs/No_Pagadi.h"

#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(No_Pagadi);

using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::ColliderEventSystem;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::GameUtil::Randomizer;
using KivUtils::Sound::SoundManager;

namespace {
constexpr float kEggWaitSeconds = 2;
}

void No_Pagadi::OnStart() {
  SetUpSounds();

  if (spawnPoints.empty() || !basket || !eggTemplate)
    throw std::logic_error("No_Pagadi needs its lanes, its basket and the egg template.");
  if (spawnPoints.size() < 2) Engine::Log::Warning("No_Pagadi: with one lane every egg falls in the same lane.");
  rndSpawnPoint.emplace(spawnPoints, true);
  if (!_soundClips.empty()) rndChickenSound.emplace(_soundClips, true);

  for (const auto& b : buttonControllers)
    if (ButtonController* button = b.Get())
      button->OnClick.Subscribe(Engine::Handle<No_Pagadi>(this), &No_Pagadi::ButtonClicked);

  auto* events = basket->GetOrAdd<ColliderEventSystem>();
  // Whether the scene makes the egg a trigger or a solid, its arrival is one catch.
  events->TriggerEntered.Subscribe(Engine::Handle<No_Pagadi>(this), &No_Pagadi::BasketColliderEntered);
  events->ColliderEntered.Subscribe(Engine::Handle<No_Pagadi>(this), &No_Pagadi::BasketColliderEntered);
  // Lane 1, or lane 0 when there is only one: min(1, 1 - 1) = 0. Only the index is set here; the
  // basket itself is not moved, so the scene has to place it at that lane.
  basketPositionIndex = std::min(1, static_cast<int>(spawnPoints.size()) - 1);

  // The bar's growth per catch: 20 eggs give 0.05 each, adding 1 in all. The test avoids a
  // division by zero.
  fillAmount = eggsToAsk > 0 ? 1.0f / static_cast<float>(eggsToAsk) : 1.0f;
  DoAsk();
}

void No_Pagadi::OnDestroyed() {
  for (const auto& b : buttonControllers)
    if (ButtonController* button = b.Get()) button->OnClick.UnsubscribeAll(this);
  if (SceneObject* b = basket.Get())
    if (auto* events = b->Get<ColliderEventSystem>()) {
      events->TriggerEntered.UnsubscribeAll(this);
      events->ColliderEntered.UnsubscribeAll(this);
    }
}

void No_Pagadi::DoAsk() {
  startEggRoutine();
  canClick = true;
}

void No_Pagadi::startEggRoutine() {
  // A routine still waiting is stopped first, so two chains of eggs never run side by side.
  if (spawnEggRoutine) StopRoutine(spawnEggRoutine);
  spawnEggRoutine = StartRoutine(SpawnEggRoutine(kEggWaitSeconds));
}

Engine::Routine No_Pagadi::SpawnEggRoutine(float waitTime) {
  int lane = 0;
  // With a single lane the loop below could not find a different one and would never end, so lane
  // 0 is kept.
  if (spawnPoints.size() >= 2) {
    // Draws again until the lane differs from the previous egg's. lastEggPosition starts at -1, so
    // the first draw is accepted as it is.
    do {
      lane = rndSpawnPoint->getRandom(false);
    } while (lane == lastEggPosition);
  }
  lastEggPosition = lane;
  playChicken(lane, "egg");
  if (rndChickenSound) PlaySound(_soundClips[static_cast<std::size_t>(rndChickenSound->getRandom(false))]);

  // The hen and her cluck come before this wait, which gives the player time to start moving
  // towards the lane.
  co_await Engine::GameSeconds{waitTime};

  SceneObject* point = spawnPoints[static_cast<std::size_t>(lane)].Get();
  SceneObject* o = point ? Engine::Spawn(*eggTemplate, point->transform.Position()) : nullptr;
  EggController* egg = o ? o->GetOrAdd<EggController>() : nullptr;
  if (!egg) {
    Engine::Log::Error("No_Pagadi: the egg could not be laid.");
    co_return;
  }
  o->transform.SetEulerAngles({});
  egg->positionIndex = lane;
  spawnEggList.emplace_back(egg);
  // An egg laid over the basket's lane falls in a third of the time, 1 s instead of 3 with the
  // default. The lane is compared once, when the egg appears; moving the basket later does not
  // change the speed.
  const float fall = basketPositionIndex == lane ? eggMoveTime / 3 : eggMoveTime;
  // The tween outlives this routine, and the egg or the game may be destroyed before it completes,
  // so it keeps handles instead of pointers.
  Engine::Handle<No_Pagadi> self(this);
  Engine::Handle<EggController> eggHandle(egg);
  // The fall ends at the basket's height, so an egg that gets there without a catch counts as
  // missed.
  Tweens::MoveY(o->transform, basket->transform.Position().y, fall)
      .SetEase(Engine::Ease::Linear)
      .OnComplete([self, eggHandle] {
        if (No_Pagadi* game = self.Get()) game->eggFell(eggHandle);
      });
}

// Ends a missed egg. An empty handle means that the egg is already gone and another path has dealt
// with it. askedEggs is left alone, so a miss only leads to another egg and does not bring the end
// nearer.
void No_Pagadi::eggFell(Engine::Handle<EggController> handle) {
  EggController* egg = handle.Get();
  if (!egg) return;
  ++eggsBroken;
  const Vec3 at = egg->transform().Position();
  playChicken(egg->positionIndex, "sleep");
  if (badEffect) Engine::Spawn(*badEffect, at);
  if (brokenEggTemplate) {
    if (SceneObject* broken = Engine::Spawn(*brokenEggTemplate, at)) {
      Engine::Handle<SceneObject> brokenHandle(broken);
      if (auto* sprite = broken->Get<Engine::SpriteRenderer>()) {
        // With the default the shell lies for 2 s and then fades for 1 s. The branch without a
        // sprite destroys it after the same 3 s.
        Tweens::FadeTo(sprite, 0, 1).SetDelay(brokenEggDespawnTime).OnComplete([brokenHandle] {
          if (SceneObject* b = brokenHandle.Get()) Engine::Destroy(b);
        });
      } else {
        Engine::DestroyAfter(broken, brokenEggDespawnTime + 1);
      }
    }
  }
  PlaySound(_badFXSoundclip);
  removeEgg(egg);
  startEggRoutine();
}

void No_Pagadi::ButtonClicked(bool isRight) {
  if (!canClick || !basket) return;
  const int lanes = static_cast<int>(spawnPoints.size());
  // Taps towards a missing lane return before canClick is cleared, because only the end of a move
  // sets it again.
  if (isRight && basketPositionIndex >= lanes - 1) return;
  if (!isRight && basketPositionIndex <= 0) return;
  canClick = false;
  // The index jumps to the new lane at once while the basket is still sliding, so an egg laid
  // during the move is timed against the lane the basket is heading for.
  basketPositionIndex += isRight ? 1 : -1;
  SceneObject* point = spawnPoints[static_cast<std::size_t>(basketPositionIndex)].Get();
  // Without a spawn point the basket tweens to its own x, and the completion still gives the
  // arrows back.
  const float x = point ? point->transform.Position().x : basket->transform.Position().x;
  Engine::Handle<No_Pagadi> self(this);
  Tweens::MoveX(basket->transform, x, basketMoveTime).SetEase(Engine::Ease::InOutQuad).OnComplete([self] {
    // A move that ends after the last egg must not give the arrows back.
    if (No_Pagadi* game = self.Get()) game->canClick = game->askedEggs < game->eggsToAsk;
  });
}

void No_Pagadi::BasketColliderEntered(ColliderEventSystem*, Engine::Collider* other) {
  if (!other || !other->Object().CompareTag("egg") || askedEggs >= eggsToAsk) return;
  EggController* egg = other->Object().Get<EggController>();
  if (!egg) egg = other->GetInParent<EggController>();
  // An egg that is already being destroyed can still report a contact, for example as both trigger
  // and solid; it must count once.
  if (!egg || egg->IsDestroying()) return;
  playChicken(egg->positionIndex, "sleep");
  // Stops the fall, so that its completion does not also treat the caught egg as broken.
  Tweens::Kill(egg->transform());
  RightAnswerGiven();
  PlaySound(_goodFXSoundclip);
  if (goodEffect) Engine::Spawn(*goodEffect, egg->transform().Position());

  if (SceneObject* fill = progressBarFill.Get()) {
    Vec3 s = fill->transform.LocalScale();
    s.x += fillAmount;
    fill->transform.SetLocalScale(s);
  }
  // The egg's lane and position were needed above; the pointer must not be used after this.
  removeEgg(egg);
  wobbleBasket();

  // Counts caught eggs only, so with the default the game needs 20 catches however many eggs
  // break.
  ++askedEggs;
  if (askedEggs < eggsToAsk) {
    startEggRoutine();
    return;
  }
  canClick = false;
  StopRoutine(spawnEggRoutine);
  // An egg left falling would reach eggFell and start the routine again after the end.
  for (const auto& h : spawnEggList)
    if (EggController* e = h.Get()) {
      Tweens::Kill(e->transform());
      Engine::Destroy(&e->Object());
    }
  spawnEggList.clear();
  for (int i = 0; i < static_cast<int>(chickens.size()); ++i) playChicken(i, "sleep");
  PlaySound(_endGameFXSoundclip);
  SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  if (!done) {
    // Without its celebration the game still ends.
    Engine::Log::Warning("No_Pagadi: the end effect has no ParticleSystemEvent.");
    EndGameEffectDone(nullptr);
    return;
  }
  fx->transform.SetEulerAngles({});
  done->ParticleSystemDone.Subscribe(Engine::Handle<No_Pagadi>(this), &No_Pagadi::EndGameEffectDone);
}

void No_Pagadi::EndGameEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

void No_Pagadi::wobbleBasket() {
  Engine::Transform& t = basket->transform;
  Engine::ShakeOptions o;
  o.vibrato = 5;
  o.randomness = 45;
  o.fadeOut = true;
  o.mode = Engine::ShakeRandomness::Harmonic;
  // Only the z angle, and below only x and y of the scale, are shaken, so the basket wobbles
  // within the picture plane for one second.
  Tweens::ShakeRotation(t, 1, Vec3{0, 0, 30}, o);
  Tweens::ShakeScale(t, 1, Vec3{0.5f, 0.5f, 0}, o);
}

void No_Pagadi::removeEgg(EggController* egg) {
  // Handles that have become empty are swept out along with this egg.
  std::erase_if(spawnEggList, [egg](const auto& h) { return !h || h.Get() == egg; });
  Engine::Destroy(&egg->Object());
}

int No_Pagadi::EggsAlive() const {
  int n = 0;
  for (const auto& h : spawnEggList)
    if (h && !h->IsDestroying()) ++n;
  return n;
}

EggController* No_Pagadi::FallingEgg() const {
  for (const auto& h : spawnEggList)
    if (EggController* e = h.Get(); e && !e->IsDestroying()) return e;
  return nullptr;
}

// Lanes without a hen are skipped, so there may be fewer chickens than spawn points.
void No_Pagadi::playChicken(int lane, const char* state) const {
  if (lane < 0 || lane >= static_cast<int>(chickens.size())) return;
  if (Engine::AnimationController* hen = chickens[static_cast<std::size_t>(lane)].Get()) hen->Play(state);
}


std::vector<SceneObject*> No_Pagadi::RightAnswersNow() const {
  // No arrow is right while the basket moves, before the first egg, or when the basket is already
  // in the egg's lane. With the basket at 0 and the egg in lane 2 it is the right arrow, for both
  // steps.
  if (!canClick || lastEggPosition < 0 || lastEggPosition == basketPositionIndex) return {};
  const bool right = lastEggPosition > basketPositionIndex;
  for (const auto& b : buttonControllers)
    if (ButtonController* button = b.Get(); button && button->isRight == right) return {&button->Object()};
  return {};
}
