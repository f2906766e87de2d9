#pragma once
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Tween.h"
#include "visual/Geometry.h"

namespace KivUtils::Interface {

// A control of the video player that slides between a shown and a hidden place: the anchored
// position for a UI element, the world position otherwise.
class VideoControlElement : public Engine::Component {
 public:
  Engine::Vec3 visiblePosition;
  Engine::Vec3 hiddenPosition;
  bool showing = true;
  Engine::Tween moveTween;
  std::optional<Visual::TimeCalculator> tCalc;

  static void Describe(Engine::Fields<VideoControlElement>& f) {
    f("visiblePosition", &VideoControlElement::visiblePosition)("hiddenPosition", &VideoControlElement::hiddenPosition)(
        "showing", &VideoControlElement::showing);
  }

  void Show(float speed);
  void Hide(float speed);
  // Throws "Distance and/or time cannot be 0" when the two places coincide or speed is 0.
  void SetPosition(float speed, Engine::Vec3 position);
  void killCurrent(bool complete);
};

// Slides the controls out of view after inputDelay seconds without pointer activity and back in
// as soon as the pointer moves or a button is held.
class VideoControlsManager : public Engine::Component {
 public:
  std::vector<Engine::Handle<VideoControlElement>> elements;
  float moveSpeed = 0.5f;
  float inputDelay = 4.0f;
  float lastInput = 0;
  Engine::Vec3 lastMousePosition;

  static void Describe(Engine::Fields<VideoControlsManager>& f) {
    f("elements", &VideoControlsManager::elements)("moveSpeed", &VideoControlsManager::moveSpeed)(
        "inputDelay", &VideoControlsManager::inputDelay);
  }

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  static Engine::Vec3 pointer();
};

}  // namespace KivUtils::Interface
