#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Visual {

// On the main camera: keeps the picture at 16:9 with bars where the screen is wider or taller
// (refitted every second), and hands out the pointer position.
class KIVCam : public Engine::Component {
 public:
  Engine::Handle<Engine::Camera> attachedCamera;
  float targetaspect = 16.0f / 9.0f;
  bool levelLoadRequested = false;

  static void Describe(Engine::Fields<KIVCam>& f) {
    f("targetaspect", &KIVCam::targetaspect)("levelLoadRequested", &KIVCam::levelLoadRequested);
  }

  static KIVCam* Instance() { return instance_; }

  void updateAspect();  // for the current screen size
  void updateAspect(int width, int height);
  // The pointer in screen pixels.
  Engine::Vec3 mousePosition() const;
  Engine::Vec3 getMousePosition() const { return mousePosition(); }

 protected:
  void OnCreate() override;
  void OnDestroyed() override;

 private:
  static inline KIVCam* instance_ = nullptr;
};

}  // namespace KivUtils::Visual
