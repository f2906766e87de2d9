/*
 * Letterboxes the attached camera to the target aspect at creation, then again once per real
 * second, so a resized window is corrected within about a second.
 */
#include "visual/KIVCam.h"

#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::Visual::KIVCam);

namespace KivUtils::Visual {

void KIVCam::OnCreate() {
  attachedCamera = Get<Engine::Camera>();
  instance_ = this;
  updateAspect();
  StartRoutine([](KIVCam* self) -> Engine::Routine {
    for (;;) {
      co_await Engine::RealSeconds{1};  // also while the game is paused
      self->updateAspect();
    }
  }(this));
}

void KIVCam::OnDestroyed() {
  // A later camera may have taken the slot, so only the current holder clears it.
  if (instance_ == this) instance_ = nullptr;
}

void KIVCam::updateAspect() { updateAspect(Engine::Screen::Width(), Engine::Screen::Height()); }

void KIVCam::updateAspect(int width, int height) {
  Engine::Camera* cam = attachedCamera.Get();
  if (!cam || width <= 0 || height <= 0) return;
  const float s = (static_cast<float>(width) / static_cast<float>(height)) / targetaspect;
  // 2400x1080 at 16:9 gives s = 1.25: width 0.8, starting at x = 0.1.
  if (s >= 1) {
    const float w = 1 / s;
    cam->viewport = {(1 - w) / 2, 0, w, 1};
  } else {
    cam->viewport = {0, (1 - s) / 2, 1, s};
  }
}

Engine::Vec3 KIVCam::mousePosition() const { return Engine::Input::PointerPosition(); }

}  // namespace KivUtils::Visual
