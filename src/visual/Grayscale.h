#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"
#include "engine/ui/UiImage.h"

namespace KivUtils::Visual {

// Grays out the sprite renderer (KIVGrayscale) or the UI image (KIVGrayScaleUI) on its object
// through the shared "Sprites/KIVGrayScale" material: intensity 0 is full colour, 1 full gray.
// Without the shader it can only dim the picture (alpha 0.75).
template <typename Target>
class GrayscaleEffect : public Engine::Component {
 public:
  float intensity = 1;

  static void Describe(Engine::Fields<GrayscaleEffect>& f) { f("intensity", &GrayscaleEffect::intensity); }

  float Intensity() const { return intensity; }
  void Intensity(float value) {
    intensity = value;
    lastIntensity_ = value;
    apply(value);
  }
  void SetGrayScale() { apply(1); }
  void SetColored() { apply(0); }

 protected:
  void OnCreate() override;
  void OnFrame() override {
    if (intensity != lastIntensity_) {
      apply(intensity);
      lastIntensity_ = intensity;
    }
  }

 private:
  void apply(float value);
  static inline std::shared_ptr<Engine::Material> material_;
  float lastIntensity_ = 1;
  Engine::Handle<Target> target_;
};

using KIVGrayscale = GrayscaleEffect<Engine::SpriteRenderer>;
using KIVGrayScaleUI = GrayscaleEffect<Engine::UiImage>;

}  // namespace KivUtils::Visual
