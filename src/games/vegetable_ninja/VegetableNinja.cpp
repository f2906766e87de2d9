/*
 * Throws tappable elements across the screen and fills a bowl with the vegetables among them.
 * SpawnElement waits, throws one through throwOne and Launch, and starts its own successor;
 * ElementClicked ends the flight and either destroys a wrong thing or passes a vegetable to
 * vegetable(). Progress is counted on landing, in intoTheBowl, not at the tap, so several
 * vegetables can be on their way at once. The last one needed triggers bowlFull, which closes taps
 * and leads to EndGameEffectDone.
 */
#include "games/vegetable_ninja/VegetableNinja.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(VegetableNinja);

using Engine::Ease;
using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::Events::SequenceMouseEvent;

namespace {
constexpr float kAfterTapWait = 0.5f;
constexpr float kIntoBowlTime = 0.5f;
constexpr float kCelebrationFlight = 3;
}  // namespace

// Reads two levels: the element's current child is its look, and the look's own ObjectSequence
// holds the kind. Gives -1 when either is missing.
int VegetableNinja::KindOf(const ObjectSequence& element) {
  const SceneObject* look = element.CurrentChild();
  const auto* kinds = look ? look->Get<ObjectSequence>() : nullptr;
  return kinds ? static_cast<int>(kinds->CurrentChildIndex()) : -1;
}

// Tapped vegetables still heading for the bowl are included, since they stay in flying until
// destroyed; RightAnswersNow filters them out.
std::vector<VegetableNinja::ObjectSequence*> VegetableNinja::Elements() const {
  std::vector<ObjectSequence*> out;
  for (const auto& e : flying)
    if (ObjectSequence* s = e.Get(); s && !s->Object().IsDestroying()) out.push_back(s);
  return out;
}

void VegetableNinja::OnStart() {
  SetUpSounds();
  // Everything tested here is later used without another check, and toAsk is also a divisor below.
  if (!elementTemplate || elementSpawnPoints.empty() || elementEffects.empty() || !saladFillTransform || !bowlMiddlePosition ||
      toAsk <= 0)
    throw std::logic_error("VegetableNinja needs its element template, spawn points, vegetable effects, bowl and filling!");
  rndGoodElement.emplace(elementEffects, true);
  rndBadElement.emplace(0, kWrongKinds - 1, true);
  // The draw serves both as the choice and as the look's child index: 0 is a vegetable, 1 a wrong
  // thing.
  rndGoodOrBad.emplace(0, 1, true);
  rndSpawnPosition.emplace(elementSpawnPoints, true);
  // With moveTime 5 this is 2.5, below the default minimum of 3, which is why SpawnElement orders
  // the two limits before drawing a wait.
  spawnElementTimeMax = moveTime * 0.5f;
  // The whole game adds 0.8 to the filling's height scale: with toAsk 15, each vegetable adds
  // about 0.053.
  fillIncreaseAmount = 0.8f / static_cast<float>(toAsk);
  restartThrowing(kAfterTapWait);
  canClick = true;
}

// Replaces the pending wait, so only one throwing chain runs at a time. Starting a second without
// stopping the first would double the throws.
void VegetableNinja::restartThrowing(float waitTime) {
  if (spawnElementRoutine) StopRoutine(spawnElementRoutine);
  spawnElementRoutine = StartRoutine(SpawnElement(waitTime));
}

// Shared by normal play and the celebration. It neither subscribes to taps nor adds to flying;
// SpawnElement does both, so celebration throws can't be tapped and are not listed, though thrown
// counts them.
SceneObject* VegetableNinja::throwOne(int lookChild, int kind, float duration) {
  SceneObject* point = elementSpawnPoints[static_cast<std::size_t>(rndSpawnPosition->getRandom(false))].Get();
  SceneObject* element = Engine::Spawn(*elementTemplate, point ? point->transform.Position() : Vec3{});
  auto* looks = element ? element->Get<ObjectSequence>() : nullptr;
  if (!looks) {
    Engine::Log::Error("VegetableNinja: the element template has no ObjectSequence.");
    if (element) Engine::Destroy(element);
    return nullptr;
  }
  element->transform.SetEulerAngles({});
  // The look must be chosen first, because the kind is set on whichever child is then current.
  looks->setCurrentChildIndex(lookChild);
  if (SceneObject* look = looks->CurrentChild())
    if (auto* kinds = look->Get<ObjectSequence>()) kinds->setCurrentChildIndex(kind);
  thrown += 1;
  Launch(element, duration);
  return element;
}

Engine::Routine VegetableNinja::SpawnElement(float waitTime) {
  co_await Engine::GameSeconds{waitTime};
  // When taps are closed the throw is skipped, but the chain still goes on below.
  if (canClick) {
    const int a = rndGoodOrBad->getRandom(false);
    const int kind = a == 1 ? rndBadElement->getRandom(false) : rndGoodElement->getRandom(false);
    if (SceneObject* element = throwOne(a, kind, moveTime)) {
      element->GetOrAdd<SequenceMouseEvent>()->MouseEvent.Subscribe(Engine::Handle<VegetableNinja>(this),
                                                                     &VegetableNinja::ElementClicked);
      // Handles of destroyed elements are dropped before each addition, so the list does not grow
      // with every throw.
      std::erase_if(flying, [](const Engine::Handle<ObjectSequence>& e) { return !e; });
      flying.emplace_back(element->Get<ObjectSequence>());
    }
  }
  // Each run ends by starting the next and storing its handle, so restartThrowing can stop
  // whichever wait is current. The defaults give 2.5 to 3 s between throws.
  spawnElementRoutine = StartRoutine(SpawnElement(
      Engine::Random::Range(std::min(spawnElementTimeMin, spawnElementTimeMax), std::max(spawnElementTimeMin, spawnElementTimeMax))));
}

// Sends the element in one jump to the point mirrored in x at the same height: from x = -4 it
// lands at 4. An element nobody taps is destroyed on arrival.
void VegetableNinja::Launch(SceneObject* element, float duration) {
  Vec3 to = element->transform.Position();
  to.x = -to.x;
  Engine::Handle<SceneObject> thrownElement(element);
  Tweens::Jump(element->transform, to, Engine::Random::Range(jumpPowerMin, jumpPowerMax), 1, duration)
      .SetEase(Ease::InOutQuad)
      .OnComplete([thrownElement] {
        if (SceneObject* e = thrownElement.Get()) {
          Tweens::Kill(e);
          Engine::Destroy(e);
        }
      });
}

void VegetableNinja::ElementClicked(ObjectSequence* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick || !target) return;
  SceneObject& element = target->Object();
  // The flight's tweens are killed before vegetable() adds its own; killing them later would also
  // stop the move into the bowl.
  Tweens::Kill(&element);
  // Removing the handler makes a second tap harmless, and RightAnswersNow reads the missing
  // subscriber as a sign that the element was tapped.
  if (auto* events = element.Get<SequenceMouseEvent>())
    events->MouseEvent.Unsubscribe(Engine::Handle<VegetableNinja>(this), &VegetableNinja::ElementClicked);
  if (!IsVegetable(*target)) {
    Engine::Log::Info("Bad click!");
    if (badEffect) {
      if (SceneObject* fx = Engine::Spawn(*badEffect, element.transform.Position())) fx->transform.SetEulerAngles({});
    }
    PlaySound(_badFXSoundclip);
    Engine::Destroy(&element);
  } else {
    vegetable(target);
  }
  // Either kind of tap brings the next throw forward to 0.5 s from now, whatever was left of the
  // old wait.
  restartThrowing(kAfterTapWait);
}

void VegetableNinja::vegetable(ObjectSequence* element) {
  Engine::Log::Info("Good click!");
  RightAnswerGiven();
  PlaySound(_goodFXSoundclip);
  Engine::Transform& t = element->transform();
  const int kind = KindOf(*element);
  // A kind of -1, one beyond the list or one with an unset effect flies to the bowl without a
  // burst.
  if (kind >= 0 && kind < static_cast<int>(elementEffects.size()) && elementEffects[static_cast<std::size_t>(kind)])
    Engine::Spawn(*elementEffects[static_cast<std::size_t>(kind)], t.Position());  // with the effect's own turn
  Tweens::Scale(t, 0, kIntoBowlTime).SetEase(Ease::Linear);
  Engine::Handle<VegetableNinja> self(this);
  // The element is held by handle because it may be gone before the move completes.
  Engine::Handle<SceneObject> going(&element->Object());
  // Shrinking and moving take the same 0.5 s, so the vegetable vanishes as it arrives. Only the
  // move's completion counts it.
  Tweens::Move(t, bowlMiddlePosition->transform.Position(), kIntoBowlTime).SetEase(Ease::Linear).OnComplete([self, going] {
    if (VegetableNinja* game = self.Get()) game->intoTheBowl(going);
  });
}

void VegetableNinja::intoTheBowl(Engine::Handle<SceneObject> element) {
  // The element is destroyed before the ended check, so late arrivals are cleared away too.
  if (SceneObject* e = element.Get()) Engine::Destroy(e);
  // Vegetables tapped before the bowl was full land after it: they neither overfill it nor end
  // the game a second time.
  if (ended) return;
  Engine::Transform& fill = saladFillTransform->transform;
  // Only the height accumulates; x and z are set to 1 each time.
  fill.SetLocalScale({1, fill.LocalScale().y + fillIncreaseAmount, 1});
  asked += 1;
  if (asked >= toAsk) bowlFull();
}

void VegetableNinja::bowlFull() {
  // Both flags are set before anything else: ended makes later landings count for nothing, and
  // canClick stops taps and normal throws.
  ended = true;
  canClick = false;
  PlaySound(_endGameFXSoundclip);
  for (int i = 0; i < kCelebrationThrows; ++i) throwOne(0, rndGoodElement->getRandom(false), kCelebrationFlight);
  SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  // With no event to wait for, the game ends here, or it would never finish.
  if (!done) {
    Engine::Log::Error("VegetableNinja: the end effect has no particle done event; ending at once.");
    EndGameEffectDone(nullptr);
    return;
  }
  fx->transform.SetEulerAngles({});
  done->ParticleSystemDone.Subscribe(Engine::Handle<VegetableNinja>(this), &VegetableNinja::EndGameEffectDone);
}

void VegetableNinja::EndGameEffectDone(ParticleSystemEvent*) {
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

// Lists vegetables that can still be tapped: the element must show child 0 and keep its tap
// subscriber. Nothing is returned before the start or once the bowl is full.
std::vector<SceneObject*> VegetableNinja::RightAnswersNow() const {
  if (!canClick) return {};
  std::vector<SceneObject*> out;
  for (ObjectSequence* element : Elements()) {
    // A tapped one, on its way into the bowl, takes no more taps.
    const auto* events = element->Get<SequenceMouseEvent>();
    if (IsVegetable(*element) && events && events->MouseEvent.HasSubscribers())
      if (SceneObject* look = element->CurrentChild()) out.push_back(look);
  }
  return out;
}
