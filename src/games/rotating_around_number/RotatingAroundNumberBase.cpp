/*
 * Plays the carousel rounds: DoAsk deals each group a count and lets it grow, a delayed call
 * starts the turning and opens canClick, and a tap on the group whose count equals numberInCenter
 * closes it again. That group flies to the number, rightGroupArrived raises the gauge, and then
 * either the next DoAsk is scheduled or endGame leads to Die. Derived classes supply limits and
 * looks through virtual methods. The lists elements, elementRotationControllers and
 * elementOriginalPositions share one index.
 */
#include "games/rotating_around_number/RotatingAroundNumberBase.h"

#include <algorithm>
#include <string>
#include <stdexcept>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"
#include "visual/ObjectSequence.h"

using Engine::Ease;
using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::Sound::SoundManager;

namespace {
// Shorter than kNextCarouselAfter (0.501), so the gauge has settled before the next carousel
// grows.
constexpr float kGaugeRiseTime = 0.35f;
}

void RotatingAroundNumberBase::OnStart() {
  SetUpSounds();
  _popFXSoundclip = AddEffect(_popFXClip);

  // Checked here because later code uses these handles and the result of controller() without
  // testing them.
  const bool groupsOk = !elements.empty() && elementRotationControllers.size() == elements.size() &&
                        std::all_of(elements.begin(), elements.end(), [](const auto& e) { return e.Get() != nullptr; }) &&
                        std::all_of(elementRotationControllers.begin(), elementRotationControllers.end(),
                                    [](const auto& c) { return c.Get() != nullptr; });
  if (!groupsOk) throw std::logic_error("RotatingAroundNumber needs its groups, each with a RotationCopntroller.");
  if (!PrepareVariant()) return;
  // A number no group can hold would leave every carousel without a right group.
  if (numberInCenter < MinCount() || numberInCenter > MaxCount()) {
    const int fixed = std::clamp(numberInCenter, MinCount(), MaxCount());
    Engine::Log::Error("RotatingAroundNumber: groups hold " + std::to_string(MinCount()) + " to " +
                       std::to_string(MaxCount()) + " things, cannot ask for " + std::to_string(numberInCenter) +
                       "; asking for " + std::to_string(fixed) + ".");
    numberInCenter = fixed;
  }
  if (toAsk <= 0) {
    Engine::Log::Error("RotatingAroundNumber: toAsk must be positive, was " + std::to_string(toAsk) + "; using 6.");
    toAsk = 6;
  }
  // The number shown in the middle is the one asked.
  if (SceneObject* number = numberTransform.Get())
    if (auto* digits = number->GetInChildren<KivUtils::Visual::ObjectSequence>()) digits->setCurrentChildIndex(numberInCenter);

  // Home positions are recorded before any group has flown to the number; DoAsk puts groups back
  // there. Zero scale hides them until they grow.
  for (const auto& e : elements) {
    SceneObject* group = e.Get();
    elementOriginalPositions.push_back(group->transform.Position());
    group->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<RotatingAroundNumberBase>(this),
                                                              &RotatingAroundNumberBase::ElementClicked);
    group->transform.SetLocalScale({0, 0, 0});
  }
  rndNumber.emplace(MinCount(), MaxCount(), true);
  // With toAsk 6 a right group adds about 0.167. From an empty gauge and an end threshold of 0.82,
  // the fifth one reaches 0.833 and ends the game.
  fillAmount = 1.0f / static_cast<float>(toAsk);
  if (SceneObject* gauge = fill.Get()) gaugeLevel = gauge->transform.LocalScale().y;
  ready = true;
  DoAsk();
}

void RotatingAroundNumberBase::OnDestroyed() {
  for (const auto& e : elements)
    if (SceneObject* group = e.Get())
      if (auto* events = group->Get<MouseEventSystem>()) events->MouseEvent.UnsubscribeAll(this);
}

void RotatingAroundNumberBase::DoAsk() {
  // DoAsk is public and may be called before OnStart has finished, when the randomizer can still
  // be empty.
  if (!ready) return;
  ++carousels;
  bool rightGiven = false;
  for (std::size_t k = 0; k < elements.size(); ++k) {
    const int group = static_cast<int>(k);
    Engine::Transform& t = elements[k].Get()->transform;
    if (t.Position() != elementOriginalPositions[k]) t.SetPosition(elementOriginalPositions[k]);
    ResetGroup(group);
    // The redraw below needs some count other than numberInCenter to be possible, so MinCount must
    // be below MaxCount.
    int a = rndNumber->getRandom(false);
    // At most one right group per carousel.
    while (rightGiven && a == numberInCenter) a = rndNumber->getRandom(false);
    if (a == numberInCenter) rightGiven = true;
    ShowObjects(group, a);
    controller(group)->SetNumberOfElements(a);
    // Ends a shrink that may still be running and would pull against the new growth.
    Tweens::Kill(t);
    Tweens::Scale(t, GroupScale(), kGrowTime).SetEase(Ease::InOutQuad);
  }
  // 1.01 seconds is just past the growth of 1 second, so groups turn and take taps at full size.
  CallAfter(kStartAfter, [this] {
    for (std::size_t k = 0; k < elements.size(); ++k) controller(static_cast<int>(k))->StartRotating();
    canClick = true;
  });
}

void RotatingAroundNumberBase::ElementClicked(SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick) return;
  const int k = indexOf(target);
  if (k < 0) return;
  Engine::Transform& t = target->transform;
  if (controller(k)->GetNumberOfElements() == numberInCenter) {
    // Closed before anything else, so a second tap during the flight cannot count twice.
    canClick = false;
    RightAnswerGiven();
    spawnAt(goodEffect, t.Position());
    PlaySound(_goodFXSoundclip);
    controller(k)->StopRotating();
    const SceneObject* number = numberTransform.Get();
    const Vec3 to = number ? number->transform.Position() : Vec3{};
    Tweens::Kill(t);
    Tweens::Scale(t, 0.0f, kShrinkTime).SetEase(Ease::InOutQuad);
    Engine::Handle<RotatingAroundNumberBase> self(this);
    Tweens::Move(t, to, kShrinkTime).SetEase(Ease::Linear).OnComplete([self, k] {
      if (RotatingAroundNumberBase* game = self.Get()) game->rightGroupArrived(k);
    });
    return;
  }
  // A wrong group vanishes at once and stays at size zero until the next carousel, while canClick
  // stays open for another try.
  Engine::Log::Info("Bad click!");
  PlaySound(_popFXSoundclip);
  spawnAt(badEffect, t.Position());
  t.SetLocalScale({0, 0, 0});
}

void RotatingAroundNumberBase::rightGroupArrived(int group) {
  gaugeLevel += fillAmount;
  if (SceneObject* gauge = fill.Get()) {
    Engine::Transform& g = gauge->transform;
    Tweens::Kill(g);
    Tweens::ScaleY(g, gaugeLevel, kGaugeRiseTime).SetEase(Ease::OutBack);
  }
  // The stored level is compared, not the gauge's scale, which is still easing and overshoots with
  // OutBack.
  if (gaugeLevel >= EndThreshold()) {
    endGame();
    return;
  }
  for (std::size_t k = 0; k < elements.size(); ++k) {
    RotationCopntroller* c = controller(static_cast<int>(k));
    c->SetSpeed(0);
    // The arrived group was already stopped and shrunk by the click.
    if (static_cast<int>(k) == group) continue;
    c->StopRotating();
    Tweens::Scale(elements[k].Get()->transform, 0.0f, kShrinkTime).SetEase(Ease::InOutQuad);
  }
  // The 0.501 seconds let the 0.5 second shrink finish before DoAsk deals new things.
  CallAfter(kNextCarouselAfter, [this] { DoAsk(); });
}

// canClick is still false from the winning tap, so taps on groups do nothing during the
// celebration.
void RotatingAroundNumberBase::endGame() {
  for (std::size_t k = 0; k < elements.size(); ++k) controller(static_cast<int>(k))->StopRotating();
  PlaySound(_endGameFXSoundclip);
  SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  if (!done) {
    // Without its celebration the game still ends.
    Engine::Log::Warning("RotatingAroundNumber: the end effect has no ParticleSystemEvent.");
    EndGameEffectDone(nullptr);
    return;
  }
  done->ParticleSystemDone.Subscribe(Engine::Handle<RotatingAroundNumberBase>(this),
                                     &RotatingAroundNumberBase::EndGameEffectDone);
}

void RotatingAroundNumberBase::EndGameEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

int RotatingAroundNumberBase::CountOf(int group) const {
  const RotationCopntroller* c = controller(group);
  return c ? c->GetNumberOfElements() : -1;
}

// The -1 makes ElementClicked ignore a target outside elements.
int RotatingAroundNumberBase::indexOf(const SceneObject* target) const {
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (elements[i].Get() == target) return static_cast<int>(i);
  return -1;
}

RotationCopntroller* RotatingAroundNumberBase::controller(int group) const {
  if (group < 0 || group >= static_cast<int>(elementRotationControllers.size())) return nullptr;
  return elementRotationControllers[static_cast<std::size_t>(group)].Get();
}


// The rotation is cleared so that an effect whose template is tilted still appears upright.
void RotatingAroundNumberBase::spawnAt(const Engine::TemplateRef& effect, Vec3 at) const {
  if (!effect) return;
  if (SceneObject* fx = Engine::Spawn(*effect, at)) fx->transform.SetEulerAngles({});
}

// Holds at most one group, in line with DoAsk's rule, and is empty while taps are closed.
std::vector<SceneObject*> RotatingAroundNumberBase::RightAnswersNow() const {
  if (!canClick) return {};
  for (std::size_t k = 0; k < elements.size(); ++k) {
    SceneObject* group = elements[k].Get();
    // A popped group has no size left.
    if (group && CountOf(static_cast<int>(k)) == numberInCenter && group->transform.LocalScale().x != 0) return {group};
  }
  return {};
}
