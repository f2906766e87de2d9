/*
 * Slides the player's controls away when the pointer has been idle and back on the next activity.
 * On every frame the manager compares the pointer with its last position, renews lastInput on a
 * move or held button, and calls Hide or Show on those elements whose showing flag disagrees. An
 * element stops its running tween before starting a linear one to the other place.
 */
#include "interface/video/VideoControls.h"

#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Clock.h"
#include "engine/ui/Canvas.h"
#include "visual/KIVCam.h"

namespace KivUtils::Interface {

void VideoControlElement::Show(float speed) {
  // Set before the slide has ended: OnFrame tests this flag, so a slide is started once and not
  // again on each frame.
  showing = true;
  killCurrent(false);
  SetPosition(speed, visiblePosition);
}

void VideoControlElement::Hide(float speed) {
  showing = false;
  killCurrent(false);
  SetPosition(speed, hiddenPosition);
}

void VideoControlElement::killCurrent(bool complete) {
  try {
    moveTween.Kill(complete);
  } catch (...) {  // a tween that is already gone
  }
}

void VideoControlElement::SetPosition(float speed, Engine::Vec3 position) {
  tCalc.emplace(visiblePosition, hiddenPosition, speed);
  if (Engine::UiRect* rect = Get<Engine::UiRect>()) {
    // Scaled by how far the element is from hidden, whichever way it moves: a hidden element
    // shows at once, a shown one takes the whole time to hide.
    const Engine::Vec2 at = rect->anchoredPosition;
    const float time = tCalc->calcTime(Engine::Vec3{at.x, at.y, 0}, hiddenPosition);
    // The tween can outlive the element, so both callbacks hold a handle and test it before
    // touching the rect.
    Engine::Handle<Engine::UiRect> target(rect);
    moveTween = Engine::Tweens::To(
                    [target] {
                      Engine::Vec2 p = target ? target->anchoredPosition : Engine::Vec2{};
                      return Engine::Vec3{p.x, p.y, 0};
                    },
                    [target](Engine::Vec3 v) {
                      if (target) target->anchoredPosition = {v.x, v.y};
                    },
                    Engine::Vec3{position.x, position.y, 0}, time, rect)
                    .SetEase(Engine::Ease::Linear);
    return;
  }
  const float time = tCalc->calcTime(transform().Position(), position);
  moveTween = Engine::Tweens::Move(transform(), position, time).SetEase(Engine::Ease::Linear);
}

Engine::Vec3 VideoControlsManager::pointer() {
  if (Visual::KIVCam* cam = Visual::KIVCam::Instance()) return cam->mousePosition();
  return Engine::Input::PointerPosition();
}

void VideoControlsManager::OnStart() {
  // Counts the start as input. Left at 0 with the clock at 10 s and a delay of 4, the controls
  // would hide on the first frame.
  lastInput = static_cast<float>(Engine::Clock::Time());
  lastMousePosition = pointer();
}

void VideoControlsManager::OnFrame() {
  const float now = static_cast<float>(Engine::Clock::Time());
  const Engine::Vec3 p = pointer();
  const bool held = Engine::Input::ButtonHeld(0) || Engine::Input::ButtonHeld(1) || Engine::Input::ButtonHeld(2);
  if (p.x != lastMousePosition.x || p.y != lastMousePosition.y || p.z != lastMousePosition.z || held) {
    lastInput = now;
    lastMousePosition = p;
  }
  // With the last input at 10 s and a delay of 4, the controls leave on the first frame after 14
  // s.
  const bool idle = now > lastInput + inputDelay;
  for (auto& h : elements) {
    VideoControlElement* e = h.Get();
    if (!e) continue;
    if (idle && e->showing) e->Hide(moveSpeed);
    else if (!idle && !e->showing) e->Show(moveSpeed);
  }
}

}  // namespace KivUtils::Interface

KIV_COMPONENT(KivUtils::Interface::VideoControlElement);
KIV_COMPONENT(KivUtils::Interface::VideoControlsManager);
