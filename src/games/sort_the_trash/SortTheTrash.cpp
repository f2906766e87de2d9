/*
 * Runs a round-based steering game as a chain of tweens, one routine and effect events. OnStart
 * checks the scene, sorts the trash kinds by can and starts the first round; StartGame places a
 * piece, BlinkingArrowRoutine blinks and lifts it, and TrashHitPipeTop compares the wheel with the
 * arrow. A mismatch starts a new round at once, while a match goes on through TrashHitCan and
 * pieceDone, which counts it. One index links an arrow, a can and a wheel angle, so the three
 * lists must keep the same order.
 */
#include "games/sort_the_trash/SortTheTrash.h"

#include <stdexcept>
#include <string>

#include "common/StringUtils.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(SortTheTrash);

using Engine::Ease;
using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::GameUtil::Randomizer;

// A name without "_" is its own key, because substr then takes the whole string.
std::string SortTheTrash::KindKeyOf(const std::string& kindName) {
  const std::string lower = KivUtils::Common::StringUtils::ToLower(kindName);
  return lower.substr(0, lower.find('_'));
}

// Takes the text between the first and second "_", or up to the end when there is no second:
// "Can_Paper_2" gives "paper". A name without "_" gives an empty key, which OnStart never matches
// to a kind.
std::string SortTheTrash::CanKeyOf(const std::string& canName) {
  const std::string lower = KivUtils::Common::StringUtils::ToLower(canName);
  const std::size_t first = lower.find('_');
  if (first == std::string::npos) return {};
  const std::size_t second = lower.find('_', first + 1);
  return lower.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// Searches the lists built by OnStart, so before that every kind gives -1. If two cans share a
// key, the lower index is returned.
int SortTheTrash::CanOf(int kind) const {
  for (std::size_t c = 0; c < kindsOfCan.size(); ++c)
    for (int k : kindsOfCan[c])
      if (k == kind) return static_cast<int>(c);
  return -1;
}

void SortTheTrash::OnStart() {
  SetUpSounds();
  _clickFXSoundclip = AddEffect(_clickFXClip);
  const std::size_t n = blinkingArrows.size();
  auto allSet = [](const auto& list) {
    for (const auto& h : list)
      if (!h) return false;
    return true;
  };
  // The later steps use these handles and shared indices without checking them again, so a bad
  // setup has to stop here.
  if (!trash || trash->children.empty() || !rotateWheel || n == 0 || trashCans.size() != n ||
      rotateWheelAngles.size() != n || !allSet(blinkingArrows) || !allSet(trashCans))
    throw std::logic_error("SortTheTrash needs the trash with its kinds, the wheel, and an arrow, a can and a wheel angle for each can!");
  if (toAsk <= 0) {
    Engine::Log::Error("SortTheTrash: toAsk must be positive, was " + std::to_string(toAsk) + "; using 10.");
    toAsk = 10;
  }

  // Every kind goes into its own can, so a piece above a can is one of that can's kinds.
  kindsOfCan.assign(n, {});
  // The stored numbers are child positions in trash, which StartGame passes to
  // setCurrentChildIndex. An unset child gets an empty key and joins no can.
  for (std::size_t k = 0; k < trash->children.size(); ++k) {
    const SceneObject* kind = trash->children[k].Get();
    const std::string key = kind ? KindKeyOf(kind->Name()) : std::string();
    for (std::size_t c = 0; c < n; ++c)
      if (!key.empty() && CanKeyOf(trashCans[c]->Name()) == key) kindsOfCan[c].push_back(static_cast<int>(k));
  }
  for (std::size_t c = 0; c < n; ++c) {
    if (kindsOfCan[c].empty())
      Engine::Log::Error("SortTheTrash: no trash kind belongs to the can \"" + trashCans[c]->Name() + "\"; any kind comes above it.");
    // The range covers positions in the can's own list, or all kinds when that list is empty.
    // StartGame must make the same distinction when it reads the draw.
    const std::size_t choices = kindsOfCan[c].empty() ? trash->children.size() : kindsOfCan[c].size();
    rndKindOfCan.emplace_back(0, static_cast<int>(choices) - 1, true);
  }

  rotateWheel->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<SortTheTrash>(this), &SortTheTrash::WheelClicked);
  rndTrash.emplace(trash->children, true);
  rndArrow.emplace(blinkingArrows, true);
  // The modulo keeps the start valid with a single can: 1 % 1 is 0, while two or more cans start
  // at 1.
  rotateWheelIndex = 1 % static_cast<int>(n);
  rotateWheel->transform.SetLocalEulerAngles({0, 0, rotateWheelAngles[static_cast<std::size_t>(rotateWheelIndex)]});
  StartGame();
}

// The wheel is a separate object and may already be gone, hence the handle check before this
// game's subscriptions are removed.
void SortTheTrash::OnDestroyed() {
  if (SceneObject* w = rotateWheel.Get())
    if (auto* events = w->Get<MouseEventSystem>()) events->MouseEvent.UnsubscribeAll(this);
}

// Begins a round for the first piece, after a miss and after each sorted piece except the last. It
// raises pieces but not asked, so misses show up only in pieces.
void SortTheTrash::StartGame() {
  // All arrows are hidden first because the blinking toggles from the current state, and a stopped
  // routine may have left one lit.
  for (const auto& a : blinkingArrows)
    if (a->ActiveSelf()) a->SetActive(false);
  arrowIndex = rndArrow->getRandom(false);
  const auto& own = kindsOfCan[static_cast<std::size_t>(arrowIndex)];
  const int drawn = rndKindOfCan[static_cast<std::size_t>(arrowIndex)].getRandom(false);
  // With its own kinds {2, 5}, a draw of 1 gives kind 5; without any, the draw is the kind itself.
  trashKind = own.empty() ? drawn : own[static_cast<std::size_t>(drawn)];
  trash->setCurrentChildIndex(trashKind);
  SceneObject& piece = trash->Object();
  // Old tweens must end before the position and scale are reset, or they could go on changing the
  // piece.
  Tweens::Kill(piece.transform);
  piece.transform.SetPosition(blinkingArrows[static_cast<std::size_t>(arrowIndex)]->transform.Position() + Vec3{0, 2, 0});
  piece.transform.SetLocalScale({1, 1, 1});
  if (!piece.ActiveSelf()) piece.SetActive(true);
  ++pieces;
  // Taps count from the start of the blinking, not just during the climb.
  canClick = true;
  rising = true;
  if (blinkingArrowRoutine) StopRoutine(blinkingArrowRoutine);
  blinkingArrowRoutine = StartRoutine(BlinkingArrowRoutine());
}

// Toggles the arrow 6 times, 0.3 s apart, so it starts hidden and ends hidden after 1.8 s. Only
// then does the piece rise; with moveTime 1 the child has about 2.8 s in all to set the wheel.
Engine::Routine SortTheTrash::BlinkingArrowRoutine() {
  SceneObject* arrow = blinkingArrows[static_cast<std::size_t>(arrowIndex)].Get();
  for (int i = 0; i < kBlinks; ++i) {
    arrow->SetActive(!arrow->ActiveSelf());
    co_await Engine::GameSeconds{kBlinkTime};
  }
  // The tween callback holds a handle instead of this, so it does nothing if the game is destroyed
  // during the climb.
  Engine::Handle<SortTheTrash> self(this);
  Tweens::MoveY(trash->transform(), kPipeTopY, moveTime).SetEase(Ease::Linear).OnComplete([self] {
    if (SortTheTrash* game = self.Get()) game->TrashHitPipeTop();
  });
}

void SortTheTrash::WheelClicked(SceneObject*, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick) return;
  // Taps are refused during the turn, so each one moves the wheel by exactly one position.
  canClick = false;
  // The index changes at the tap, before the turn is seen to finish, so a piece arriving in the
  // middle of a turn is judged by the new position.
  rotateWheelIndex = (rotateWheelIndex + 1) % static_cast<int>(rotateWheelAngles.size());
  PlaySound(_clickFXSoundclip);
  Engine::Transform& t = rotateWheel->transform;
  Engine::Handle<SortTheTrash> self(this);
  // The punch starts from the normal size, so an interrupted one can't leave the wheel scaled.
  t.SetLocalScale({1, 1, 1});
  Tweens::PunchScale(t, {0.12f, 0.12f, 0}, kWheelTurnTime, 6, 0.5f);
  Tweens::Rotate(t, {0, 0, rotateWheelAngles[static_cast<std::size_t>(rotateWheelIndex)]}, kWheelTurnTime,
                 Engine::RotateMode::FastBeyond360)
      .SetEase(Ease::InOutQuad)
      .OnComplete([self] {
        // Once the piece has reached the pipes the wheel no longer counts.
        if (SortTheTrash* game = self.Get()) game->canClick = game->rising;
      });
}

void SortTheTrash::TrashHitPipeTop() {
  // Both flags drop before the verdict: a wheel turn still under way copies rising into canClick
  // when it ends, and must not reopen taps while the piece falls.
  canClick = false;
  rising = false;
  Engine::Transform& t = trash->transform();
  if (rotateWheelIndex != arrowIndex) {
    trash->Object().SetActive(false);
    Engine::Log::Info("Bad!");
    if (badEffect)
      if (SceneObject* fx = Engine::Spawn(*badEffect, t.Position())) fx->transform.SetEulerAngles({});
    PlaySound(_badFXSoundclip);
    // A miss leaves asked alone, so the child still has to sort the full number of pieces.
    StartGame();
    return;
  }
  Engine::Handle<SortTheTrash> self(this);
  Tweens::MoveY(t, t.Position().y - 0.5f, moveTime / 3).SetEase(Ease::Linear);
  // The shrink lasts as long as the short move down, and its completion alone carries the sequence
  // on. At scale 0 the piece can jump to the chute above its can unseen.
  Tweens::Scale(t, 0.0f, moveTime / 3).SetEase(Ease::Linear).OnComplete([self] {
    SortTheTrash* game = self.Get();
    if (!game) return;
    Engine::Transform& piece = game->trash->transform();
    const Vec3 can = game->trashCans[static_cast<std::size_t>(game->arrowIndex)]->transform.Position();
    piece.SetPosition({can.x, kChuteY, can.z});
    // With moveTime 1 the piece grows for 0.7 s while the drop waits 0.5 s, so the last 0.2 s of
    // growth overlap the fall.
    Tweens::Scale(piece, 1.0f, game->moveTime * 0.5f + 0.2f).SetEase(Ease::Linear);
    Tweens::MoveY(piece, kCanBottomY, game->moveTime).SetDelay(0.5f).SetEase(Ease::Linear).OnComplete([self] {
      if (SortTheTrash* g = self.Get()) g->TrashHitCan();
    });
  });
}

void SortTheTrash::TrashHitCan() {
  Engine::Log::Info("Good click!");
  RightAnswerGiven();
  PlaySound(_goodFXSoundclip);
  const Vec3 can = trashCans[static_cast<std::size_t>(arrowIndex)]->transform.Position();
  SceneObject* fx = goodEffect ? Engine::Spawn(*goodEffect, can) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  // Without a done event nothing would ever call GoodEffectDone, so the piece is counted right
  // away to keep the game going.
  if (!done) {
    Engine::Log::Warning("SortTheTrash: the good effect has no ParticleSystemEvent.");
    pieceDone();
    return;
  }
  fx->transform.SetEulerAngles({});
  done->ParticleSystemDone.Subscribe(Engine::Handle<SortTheTrash>(this), &SortTheTrash::GoodEffectDone);
}

void SortTheTrash::GoodEffectDone(ParticleSystemEvent* target) {
  // Unsubscribing keeps one effect from counting its piece twice.
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  pieceDone();
}

// Counts a sorted piece once its effect is over, then starts the next round or the ending: with
// toAsk 10, the tenth call leads to the end effect.
void SortTheTrash::pieceDone() {
  ++asked;
  if (asked < toAsk) {
    StartGame();
    return;
  }
  PlaySound(_endGameFXSoundclip);
  SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  if (!done) {
    // Without its celebration the game still ends.
    Engine::Log::Warning("SortTheTrash: the end effect has no ParticleSystemEvent.");
    EndGameEffectDone(nullptr);
    return;
  }
  fx->transform.SetEulerAngles({});
  done->ParticleSystemDone.Subscribe(Engine::Handle<SortTheTrash>(this), &SortTheTrash::EndGameEffectDone);
}

void SortTheTrash::EndGameEffectDone(ParticleSystemEvent* target) {
  // target is null when pieceDone calls this directly for lack of an end effect event.
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

// Empty while the wheel turns, once the piece has reached the pipes, or when the wheel is already
// right, since another tap would then spoil it.
std::vector<SceneObject*> SortTheTrash::RightAnswersNow() const {
  if (!canClick || !rising || rotateWheelIndex == arrowIndex) return {};
  return {rotateWheel.Get()};
}
