/*
 * Runs a game in rounds where bunches of bananas above monkeys must be lowered and then cut. A
 * place index ties together a monkey, its hands, a bunch, its falling banana and its controller.
 * DoAsk fills the places and brings in the scissors; BananaClicked lowers or raises a bunch, and
 * ScrissorClicked tests the arrangement. A correct cut runs through timed steps, the fall,
 * BananasFallDone and StartNextRound, back to DoAsk or to the ending. Being active marks a place
 * as in play, and canClick stays false whenever something decisive is moving.
 */
#include "games/monkey_catch_banana/MonkeyCatchBanana.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"
#include "sound/AudibleSound.h"

KIV_COMPONENT(MonkeyCatchBanana);

using Engine::Ease;
using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;

namespace {
// Reads the whole position and writes it back, so x and z are kept.
void setWorldY(SceneObject& o, float y) {
  Vec3 p = o.transform.Position();
  p.y = y;
  o.transform.SetPosition(p);
}
void setWorldX(SceneObject& o, float x) {
  Vec3 p = o.transform.Position();
  p.x = x;
  o.transform.SetPosition(p);
}
}  // namespace

// Gives the number of monkeys and the least and most bunches. Round 2 has one monkey and 2 or 3
// bunches, so at least one bunch hangs over an empty place; round 5 has four of each. Rounds
// outside 1 to 5 are played like round 1.
MonkeyCatchBanana::RoundShape MonkeyCatchBanana::ShapeOf(int round) {
  switch (round) {
    case 1: return {1, 1, 1};
    case 2: return {1, 2, 3};
    case 3: return {2, 2, 4};
    case 4: return {3, 3, 4};
    case 5: return {4, 4, 4};
    default: return {1, 1, 1};
  }
}

void MonkeyCatchBanana::OnStart() {
  SetUpSounds();
  _clickFXSoundclip = AddEffect(_clickFXClip);
  _monkeyFXSoundclip = AddEffect(_monkeyFXClip);
  _scrissorFXSoundclip = AddEffect(_scrissorFXClip);

  const std::size_t n = monkeys.size();
  // All lists must have the same length and no empty handle, since the rest of the code uses one
  // index across them without checking. monkeyAnimators is not tested here; playState copes with
  // missing ones.
  auto allSet = [n](const auto& list) {
    return list.size() == n && std::all_of(list.begin(), list.end(), [](const auto& h) { return h.Get() != nullptr; });
  };
  if (n == 0 || !allSet(monkeys) || !allSet(bananaSets) || !allSet(bananasFalling) || !allSet(bananaControllers) ||
      !allSet(monkeyHandsWithBananas) || !scrissor)
    throw std::logic_error("MonkeyCatchBanana needs its places, each with a monkey, hands, a bunch and its banana, and the scissors!");
  rndMonkey.emplace(monkeys, true);
  rndBanana.emplace(bananaSets, true);
  for (const auto& b : bananaSets) {
    // Home heights are stored before the objects are moved off, in list order, so entry k belongs
    // to place k.
    bananaSetOriginalPositionsY.push_back(b->transform.Position().y);
    setWorldY(*b.Get(), bananasOutOfScreenPosY);
  }
  for (const auto& b : bananasFalling) {
    bananaFallOriginalLocalPos.push_back(b->transform.LocalPosition());
    // The banana takes the tap, while BananaClicked moves the whole bunch at the same place.
    b->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<MonkeyCatchBanana>(this),
                                                          &MonkeyCatchBanana::BananaClicked);
  }
  for (const auto& m : monkeys) {
    monkeyOriginalPositionsY.push_back(m->transform.Position().y);
    setWorldY(*m.Get(), monkeysOutOfScreenPosY);
  }
  scrissorOriginalPositionX = scrissor->transform.Position().x;
  setWorldX(*scrissor.Get(), scrissorOutOfScreenPosX);
  scrissor->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<MonkeyCatchBanana>(this),
                                                               &MonkeyCatchBanana::ScrissorClicked);
  // Must come before DoAsk, which returns at once while this is false.
  ready = true;
  round = 1;
  startIdleAnimations(2);
  DoAsk();
}

// The bananas and scissors may outlive the game or be gone already, so each one is checked before
// the handlers are removed.
void MonkeyCatchBanana::OnDestroyed() {
  for (const auto& b : bananasFalling)
    if (SceneObject* o = b.Get())
      if (auto* events = o->Get<MouseEventSystem>()) events->MouseEvent.UnsubscribeAll(this);
  if (SceneObject* s = scrissor.Get())
    if (auto* events = s->Get<MouseEventSystem>()) events->MouseEvent.UnsubscribeAll(this);
}

// Activating the object also enters it into the round, since active is what the checks look at.
void MonkeyCatchBanana::enter(SceneObject* o, float y) const {
  o->SetActive(true);
  Tweens::MoveY(o->transform, y, moveTime).SetEase(Ease::OutQuad);
}

void MonkeyCatchBanana::DoAsk() {
  if (!ready) return;
  canPlayIdleAnimations = true;
  // Clears the previous round: afterwards only what enter switches on is in play.
  for (const auto& m : monkeys) m->SetActive(false);
  for (const auto& b : bananaSets) b->SetActive(false);
  // Undoes the last cut, which moved the bananas down and hid them. Their local position is
  // restored, so it holds wherever the bunch is at the moment.
  for (std::size_t i = 0; i < bananasFalling.size(); ++i) {
    SceneObject* b = bananasFalling[i].Get();
    if (!b->ActiveSelf()) b->SetActive(true);
    if (b->transform.LocalPosition() != bananaFallOriginalLocalPos[i]) b->transform.SetLocalPosition(bananaFallOriginalLocalPos[i]);
  }
  const RoundShape shape = ShapeOf(round);
  const int places = Places();
  // A row shorter than the round asks for would leave a draw with nothing left to find.
  if (shape.monkeys > places || shape.bunchesMax > places)
    Engine::Log::Error("MonkeyCatchBanana: round " + std::to_string(round) + " needs " + std::to_string(shape.bunchesMax) +
                       " places, the row has " + std::to_string(places) + ".");
  // Limited to the row: round 5 on a row of three places plays with three monkeys.
  numberOfMonkey = std::min(shape.monkeys, places);
  for (int i = 0; i < numberOfMonkey; ++i) {
    const auto b = static_cast<std::size_t>(rndMonkey->getRandom(false));
    // The hands holding bananas are hidden until this monkey has caught its bunch.
    monkeyHandsWithBananas[b]->SetActive(false);
    enter(monkeys[b].Get(), monkeyOriginalPositionsY[b]);
    // Each monkey gets a bunch at its own place, so every round can be solved.
    enter(bananaSets[b].Get(), bananaSetOriginalPositionsY[b]);
  }
  // Refills the pool for the next round; within a round no place should be drawn twice.
  rndMonkey->randomRule->Reset();
  // The + 1 lets the larger number come up, since the upper bound is left out: round 2 draws from
  // 2 up to 4 and gets 2 or 3.
  const int total = std::min(Engine::Random::Range(shape.bunchesMin, shape.bunchesMax + 1), places);
  auto activeBunches = [this] {
    return static_cast<int>(std::count_if(bananaSets.begin(), bananaSets.end(), [](const auto& b) { return b->ActiveSelf(); }));
  };
  // Bunches that came with monkeys already count. With one monkey and a total of 3, two more are
  // added at other places as decoys; a draw that hits a filled place is skipped.
  while (activeBunches() < total) {
    const auto b = static_cast<std::size_t>(rndBanana->getRandom(false));
    if (bananaSets[b]->ActiveSelf()) continue;
    enter(bananaSets[b].Get(), bananaSetOriginalPositionsY[b]);
  }
  rndBanana->randomRule->Reset();
  Engine::Handle<MonkeyCatchBanana> self(this);
  // The scissors take as long as the monkeys and bunches, so taps open when all are in position.
  Tweens::MoveX(scrissor->transform, scrissorOriginalPositionX, moveTime).SetEase(Ease::OutQuad).OnComplete([self] {
    if (MonkeyCatchBanana* game = self.Get()) game->canClick = true;
  });
}

void MonkeyCatchBanana::BananaClicked(SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick) return;
  const int i = indexOf(bananasFalling, target);
  if (i < 0) return;
  // One bunch moves at a time, and the scissors cannot be used until it has arrived.
  canClick = false;
  PlaySound(_clickFXSoundclip);
  const auto k = static_cast<std::size_t>(i);
  BananaController* controller = bananaControllers[k].Get();
  float goal;
  // Each tap flips the bunch. The flag changes at once and the height follows, but with input
  // closed no check sees the two disagree.
  if (controller->isClicked) {
    controller->isClicked = false;
    goal = bananaSetOriginalPositionsY[k];
  } else {
    controller->isClicked = true;
    goal = bananaDownPosX;
  }
  Engine::Handle<MonkeyCatchBanana> self(this);
  Tweens::MoveY(bananaSets[k]->transform, goal, bananaMoveTime).SetEase(Ease::InOutQuad).OnComplete([self] {
    if (MonkeyCatchBanana* game = self.Get()) game->canClick = true;
  });
}

// Every bunch in play must be down exactly where a monkey stands. With monkeys at 0 and 2 and
// bunches at 0, 1 and 2, the flags must read down, up, down.
bool MonkeyCatchBanana::OnlyGoodBananasAreDown() const {
  int good = 0;
  for (int i = 0; i < Places(); ++i) {
    if (!active(bananaSets, i)) continue;
    const bool monkey = active(monkeys, i);
    const bool lowered = bananaControllers[static_cast<std::size_t>(i)]->isClicked;
    if (monkey && lowered) ++good;
    // Catches both mistakes: a monkey whose bunch is still up, and a lowered bunch with no monkey.
    if (monkey != lowered) return false;
  }
  // Also fails when a monkey has no bunch in play, as the loop passes over such a place.
  return good == numberOfMonkey;
}

void MonkeyCatchBanana::ScrissorClicked(SceneObject*, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick) return;
  const bool right = OnlyGoodBananasAreDown();
  canClick = false;
  Engine::Transform& t = scrissor->transform;
  Engine::Handle<MonkeyCatchBanana> self(this);
  if (!right) {
    Engine::Log::Info("Bad click!");
    PlaySound(_badFXSoundclip);
    for (int i = 0; i < Places(); ++i)
      if (active(monkeys, i)) playState(i, "monkey_angry");
    Engine::ShakeOptions shake;
    shake.vibrato = 10;
    shake.randomness = 90;
    shake.fadeOut = true;
    shake.mode = Engine::ShakeRandomness::Full;
    Tweens::ShakeRotation(t, 0.3f, 90, shake).OnComplete([self] {
      if (MonkeyCatchBanana* game = self.Get()) {
        // Sets the scissors straight again in case the shake leaves them turned.
        game->scrissor->transform.SetLocalRotation(0);
        game->canClick = true;
      }
    });
    return;
  }
  RightAnswerGiven();
  PlaySound(_goodFXSoundclip);
  // The cutting sound loops because the length of the cut depends on scrissorMoveTime; StopAll
  // ends it on arrival.
  if (_sManager && _scrissorFXSoundclip && _scrissorFXSoundclip->Clip())
    if (auto cutting = _sManager->Play(_scrissorFXSoundclip)) cutting->SetLoop(true);
  if (Animator* a = scrissorAnimator.Get()) a->Play("cut");
  // Nothing reopens input on this path. Taps stay closed through the fall and the change of round,
  // until the scissors return in DoAsk.
  Tweens::MoveX(t, scrissorEndPosX, scrissorMoveTime).SetEase(Ease::InOutQuad).OnComplete([self] {
    MonkeyCatchBanana* game = self.Get();
    if (!game) return;
    if (Animator* a = game->scrissorAnimator.Get()) a->Play("idle");
    if (game->_sManager) game->_sManager->StopAll();  // ends the looping cut
    // Keeps an idle pass that is already under way from replacing the catching animation.
    game->canPlayIdleAnimations = false;
    for (int i = 0; i < game->Places(); ++i) {
      if (!game->active(game->monkeys, i)) continue;
      Tweens::LocalMoveY(game->bananasFalling[static_cast<std::size_t>(i)]->transform, game->bananaFallToMonkeyPosY,
                         game->bananaFallTime)
          .SetEase(Ease::InOutQuad);
    }
    // The small extra delay lets the fall tweens finish before the bananas are hidden.
    game->CallAfter(game->bananaFallTime + 0.01, [game] { game->BananasFallDone(); });
  });
}

void MonkeyCatchBanana::BananasFallDone() {
  for (int i = 0; i < Places(); ++i) {
    if (!active(monkeys, i)) continue;
    const auto k = static_cast<std::size_t>(i);
    // The loose banana vanishes as the hands holding bananas appear, so the catch looks like one
    // movement.
    bananasFalling[k]->SetActive(false);
    PlaySound(_monkeyFXSoundclip);
    if (goodEffect)
      if (SceneObject* fx = Engine::Spawn(*goodEffect, monkeys[k]->transform.Position())) fx->transform.SetEulerAngles({});
    monkeyHandsWithBananas[k]->SetActive(true);
    playState(i, "monkey_catch");
  }
  // Raised before the test: with roundsToAsk at 5, finishing round 5 makes it 6 and the ending
  // starts.
  ++round;
  if (round <= roundsToAsk) {
    // The pause gives the catch time to be seen before everything leaves.
    CallAfter(2, [this] { StartNextRound(); });
    return;
  }
  PlaySound(_endGameFXSoundclip);
  SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  if (!done) {
    // Without its celebration the game still ends.
    Engine::Log::Warning("MonkeyCatchBanana: the end effect has no ParticleSystemEvent.");
    EndGameEffectDone(nullptr);
    return;
  }
  fx->transform.SetEulerAngles({});
  done->ParticleSystemDone.Subscribe(Engine::Handle<MonkeyCatchBanana>(this), &MonkeyCatchBanana::EndGameEffectDone);
}

// Null arrives when there was no effect to wait for; then there is nothing to unsubscribe from.
void MonkeyCatchBanana::EndGameEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

void MonkeyCatchBanana::StartNextRound() {
  for (int i = 0; i < Places(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (active(bananaSets, i)) {
      // The flag is reset here because DoAsk does not touch it; a leftover true would make the
      // bunch count as lowered next round.
      bananaControllers[k]->isClicked = false;
      Tweens::MoveY(bananaSets[k]->transform, bananasOutOfScreenPosY, moveTime).SetEase(Ease::OutQuad);
    }
    if (active(monkeys, i)) Tweens::MoveY(monkeys[k]->transform, monkeysOutOfScreenPosY, moveTime).SetEase(Ease::OutQuad);
  }
  // Jumps without a tween, from the end of the cut to the start of the next entrance.
  setWorldX(*scrissor.Get(), scrissorOutOfScreenPosX);
  // Waits until the exits are over, because DoAsk hides these objects and starts new moves on the
  // same transforms.
  CallAfter(moveTime + 0.01, [this] { DoAsk(); });
}

// Stops the stored routine before starting another, so that only one idle loop is pending.
void MonkeyCatchBanana::startIdleAnimations(float spawnTime) {
  if (playAnimationsRoutine) StopRoutine(playAnimationsRoutine);
  playAnimationsRoutine = StartRoutine(PlayAnimationsRoutine(spawnTime));
}

// One pass over the monkeys, which then schedules the next with a new random wait.
Engine::Routine MonkeyCatchBanana::PlayAnimationsRoutine(float spawnTime) {
  co_await Engine::GameSeconds{spawnTime};
  // Checked once per pass. While input is closed the pass is skipped, but the loop below is still
  // renewed.
  if (canClick) {
    for (int i = 0; i < static_cast<int>(monkeyAnimators.size()); ++i) {
      // A cut during the pauses stops the fidgeting until the next round.
      if (!active(monkeys, i) || !canPlayIdleAnimations) continue;
      playState(i, "monkey_idle");
      // The pause falls between monkeys, so they fidget one after another and not in unison.
      co_await Engine::GameSeconds{Engine::Random::Range(0.4f, 3.0f)};
    }
  }
  startIdleAnimations(Engine::Random::Range(monkeyAnimatorTimeMin, monkeyAnimatorTimeMax));
}

// Returns the place, or -1 if the target is not in the list.
int MonkeyCatchBanana::indexOf(const std::vector<Engine::Handle<SceneObject>>& list, const SceneObject* target) const {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Get() == target) return static_cast<int>(i);
  return -1;
}

// A place outside the list or with an empty handle counts as not in play, so callers need no check
// of their own.
bool MonkeyCatchBanana::active(const std::vector<Engine::Handle<SceneObject>>& list, int place) const {
  if (place < 0 || place >= static_cast<int>(list.size())) return false;
  const SceneObject* o = list[static_cast<std::size_t>(place)].Get();
  return o && o->ActiveSelf();
}

void MonkeyCatchBanana::playState(int place, const char* state) const {
  if (place < 0 || place >= static_cast<int>(monkeyAnimators.size())) return;
  if (Animator* a = monkeyAnimators[static_cast<std::size_t>(place)].Get()) a->Play(state);
}

std::vector<SceneObject*> MonkeyCatchBanana::RightAnswersNow() const {
  if (!canClick) return {};
  // Once the arrangement is right, the only useful tap left is on the scissors.
  if (OnlyGoodBananasAreDown()) return {scrissor.Get()};
  std::vector<SceneObject*> out;
  for (int i = 0; i < Places(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!active(bananaSets, i) || !bananaControllers[k]) continue;
    // Lists each banana whose bunch is in the wrong state: up over a monkey, or down over an empty
    // place. One tap on each would solve the round.
    if (active(monkeys, i) != bananaControllers[k]->isClicked) out.push_back(bananasFalling[k].Get());
  }
  return out;
}
