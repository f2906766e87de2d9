#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/anim/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Tween.h"

namespace KivUtils::Visual {

// Starts its animation controller after a whole number of seconds drawn from
// MinStartTime up to, not including, MaxStartTime, so copies of a decoration run out of step.
class AnimRandomStart : public Engine::Component {
 public:
  Engine::Handle<Engine::AnimationController> AnimationControler;
  int MinStartTime = 0;
  int MaxStartTime = 1;
  int ActualStartTime = -1;

  static void Describe(Engine::Fields<AnimRandomStart>& f) {
    f("AnimationControler", &AnimRandomStart::AnimationControler)("MinStartTime", &AnimRandomStart::MinStartTime)(
        "MaxStartTime", &AnimRandomStart::MaxStartTime);
  }

 protected:
  void OnCreate() override;
};

// Scrolls its object left at scrollSpeed, jumping back every tileSizeZ units.
class BackgroundRepeater : public Engine::Component {
 public:
  float scrollSpeed = 1;
  float tileSizeZ = 10;
  Engine::Vec3 startPosition;

  static void Describe(Engine::Fields<BackgroundRepeater>& f) {
    f("scrollSpeed", &BackgroundRepeater::scrollSpeed)("tileSizeZ", &BackgroundRepeater::tileSizeZ);
  }

 protected:
  void OnStart() override;
  void OnFrame() override;
};

// Keeps the renderer of its object on sortingLayer.
class RendererLayer : public Engine::Component {
 public:
  std::string sortingLayer;
  static void Describe(Engine::Fields<RendererLayer>& f) { f("sortingLayer", &RendererLayer::sortingLayer); }

 protected:
  void OnFrame() override;
};

// The same for line drawings.
class LineRendererLayer : public Engine::Component {
 public:
  std::string sortingLayer;
  static void Describe(Engine::Fields<LineRendererLayer>& f) { f("sortingLayer", &LineRendererLayer::sortingLayer); }

 protected:
  void OnFrame() override;
};

// The font size the text label of its object draws with, kept readable for other components.
class ActualFontSize : public Engine::Component {
 public:
  float FontSize = 0;
  static void Describe(Engine::Fields<ActualFontSize>& f) { f("FontSize", &ActualFontSize::FontSize); }

 protected:
  void OnFrame() override;
};

// Pulses its local scale between its scale at creation and that plus an amount.
class ScalePulser : public Engine::Component {
 public:
  float defaultDuration = 1;
  Engine::Vec3 defaultScaleAmount{0.1f, 0.1f, 0};

  static void Describe(Engine::Fields<ScalePulser>& f) {
    f("defaultDuration", &ScalePulser::defaultDuration)("defaultScaleAmount", &ScalePulser::defaultScaleAmount);
  }

  void startPulsating(Engine::Vec3 scaleAmount, float duration);
  void startPulsating() { startPulsating(defaultScaleAmount, defaultDuration); }
  void endPulsating();
  bool IsPulsating() const { return isShaking; }

 protected:
  void OnCreate() override;

 private:
  Engine::Routine pulse(Engine::Vec3 amount, float duration);
  Engine::Vec3 oldScale{1, 1, 1};
  bool isShaking = false;
  Engine::Tween pulsating;
  Engine::RoutineHandle routine_;
};

enum class ScaleOn { X = 0, Y = 1 };
inline constexpr auto EnumEntries(ScaleOn*) {
  return std::array{std::pair{"X", ScaleOn::X}, std::pair{"Y", ScaleOn::Y}};
}

// A bar that shows a percentage by scaling one axis of its object.
class ScalingBar : public Engine::Component {
 public:
  float _precentage = 0;
  ScaleOn scaleType = ScaleOn::Y;

  static void Describe(Engine::Fields<ScalingBar>& f) {
    f("_precentage", &ScalingBar::_precentage)("scaleType", &ScalingBar::scaleType);
  }

  float precentage() const { return _precentage; }
  void precentage(float value);  // clamped to 0…100
  static float calculatePrecentage(std::int64_t current, std::int64_t total);
  static float calculatePrecentage(float current, float total);

 protected:
  void OnCreate() override;
  void OnFrame() override;  // a stored value outside 0…100 throws std::out_of_range

 private:
  Engine::Vec2 originalScale{1, 1};
  float oldPrecentage = -std::numeric_limits<float>::infinity();
};

// Switches off the colliders of its object at creation (copies that must not be tapped).
class NoCollider : public Engine::Component {
 protected:
  void OnCreate() override;
};

}  // namespace KivUtils::Visual
