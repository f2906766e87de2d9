/*
 * Implements small components that adjust their own object, some once at creation and others each
 * frame. The per-frame ones compare or recompute from a saved start value, so repeated frames do
 * not add up errors. ScalePulser instead runs a routine that starts tweens and waits for them,
 * steered by isShaking.
 */
#include "visual/VisualComponents.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/random/Random.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/text/TextLabel.h"
#include "engine/time/Clock.h"

KIV_COMPONENT(KivUtils::Visual::AnimRandomStart);
KIV_COMPONENT(KivUtils::Visual::BackgroundRepeater);
KIV_COMPONENT(KivUtils::Visual::RendererLayer);
KIV_COMPONENT(KivUtils::Visual::LineRendererLayer);
KIV_COMPONENT(KivUtils::Visual::ActualFontSize);
KIV_COMPONENT(KivUtils::Visual::ScalePulser);
KIV_COMPONENT(KivUtils::Visual::ScalingBar);
KIV_COMPONENT(KivUtils::Visual::NoCollider);

namespace KivUtils::Visual {

using Engine::Vec3;

void AnimRandomStart::OnCreate() {
  // A controller assigned beforehand wins over the one on this object.
  if (!AnimationControler) AnimationControler = Get<Engine::AnimationController>();
  if (auto* a = AnimationControler.Get()) a->SetEnabled(false);
  ActualStartTime = Engine::Random::Range(MinStartTime, MaxStartTime);
  StartRoutine([](AnimRandomStart* self, int seconds) -> Engine::Routine {
    co_await Engine::GameSeconds{static_cast<double>(seconds)};
    // The handle is resolved again because the controller may have gone during the wait.
    if (auto* a = self->AnimationControler.Get()) a->SetEnabled(true);
  }(this, ActualStartTime));
}

void BackgroundRepeater::OnStart() { startPosition = transform().Position(); }

void BackgroundRepeater::OnFrame() {
  if (tileSizeZ == 0) return;
  float offset = std::fmod(static_cast<float>(Engine::Clock::Time()) * scrollSpeed, tileSizeZ);
  // fmod keeps the sign of the time-speed product: with tile size 5, -14 gives -4, which becomes
  // 1, so the offset stays within one tile.
  if (offset < 0) offset += std::fabs(tileSizeZ);
  transform().SetPosition({startPosition.x - offset, startPosition.y, startPosition.z});
}

void RendererLayer::OnFrame() {
  auto* r = Get<Engine::Renderer>();
  if (!sortingLayer.empty() && r && r->sortingLayerName != sortingLayer) r->sortingLayerName = sortingLayer;
}

void LineRendererLayer::OnFrame() {
  auto* r = Get<Engine::LineRenderer>();
  if (!sortingLayer.empty() && r && r->sortingLayerName != sortingLayer) r->sortingLayerName = sortingLayer;
}

void ActualFontSize::OnFrame() {
  if (auto* label = Get<Engine::TextLabel>()) FontSize = label->ActualFontSize();
}

// ---- ScalePulser ----

void ScalePulser::OnCreate() { oldScale = transform().LocalScale(); }

Engine::Routine ScalePulser::pulse(Vec3 amount, float duration) {
  const float half = duration / 2;
  while (isShaking) {
    // Each target is built from oldScale, not the current scale, so pulses do not drift.
    pulsating = Engine::Tweens::Scale(transform(), oldScale + amount, half).SetEase(Engine::Ease::Linear);
    co_await Engine::GameSeconds{half};
    pulsating = Engine::Tweens::Scale(transform(), oldScale, half).SetEase(Engine::Ease::Linear);
    co_await Engine::GameSeconds{half};
  }
}

void ScalePulser::startPulsating(Vec3 scaleAmount, float duration) {
  // One pulse at a time: a new start replaces the running one.
  if (routine_.IsRunning()) StopRoutine(routine_);
  // The tween runs apart from the routine and would go on changing the scale beside the new one.
  pulsating.Kill();
  isShaking = true;
  routine_ = StartRoutine(pulse(scaleAmount, duration));
}

void ScalePulser::endPulsating() {
  if (isShaking) {
    pulsating.Kill(false);
    // The routine is not stopped here; it leaves its loop at the next test, and a tween it still
    // starts before then heads for oldScale.
    isShaking = false;
  }
  transform().SetLocalScale(oldScale);
}

// ---- ScalingBar ----

void ScalingBar::OnCreate() {
  Vec3 s = transform().LocalScale();
  originalScale = {s.x, s.y};
}

void ScalingBar::precentage(float value) {
  // NaN would pass both comparisons below; 0 of 0 from calculatePrecentage is such a case and
  // counts as 0.
  if (std::isnan(value)) value = 0;
  _precentage = value < 0 ? 0 : (value > 100 ? 100 : value);
}

float ScalingBar::calculatePrecentage(std::int64_t current, std::int64_t total) {
  // Doubles avoid integer overflow in the product and keep the fraction: 1 of 3 gives about 33.33.
  return static_cast<float>(static_cast<double>(current) * 100.0 / static_cast<double>(total));
}

float ScalingBar::calculatePrecentage(float current, float total) { return current * 100 / total; }

void ScalingBar::OnFrame() {
  // The setter clamps, but the field is public and described, so it can be filled without it.
  if (_precentage < 0 || _precentage > 100)
    throw std::out_of_range("precentage must be between 0 and 100, not " + std::to_string(_precentage));
  // oldPrecentage starts at minus infinity, so the first frame applies even a value of 0.
  if (_precentage == oldPrecentage) return;
  oldPrecentage = _precentage;
  Vec3 s = transform().LocalScale();
  if (scaleType == ScaleOn::X) {
    // Scaled from the size at creation: 25 with an original x of 2 gives 0.5, whatever was shown
    // before.
    s.x = _precentage * originalScale.x / 100;
  } else {
    s.y = _precentage * originalScale.y / 100;
  }
  transform().SetLocalScale(s);
}

void NoCollider::OnCreate() {
  // Runs once, so a collider added or enabled later stays on.
  for (auto* c : Object().GetAll<Engine::Collider>()) c->SetEnabled(false);
}

}  // namespace KivUtils::Visual
