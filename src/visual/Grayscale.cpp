#include "visual/Grayscale.h"

#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::Visual::KIVGrayscale);
KIV_COMPONENT(KivUtils::Visual::KIVGrayScaleUI);

namespace KivUtils::Visual {

namespace {
constexpr const char* kShader = "Sprites/KIVGrayScale";
constexpr const char* kAmount = "_EffectAmount";

const char* missingTarget(Engine::SpriteRenderer*) { return "KIVGrayscale is attached to a scene object without a SpriteRenderer: "; }
const char* missingTarget(Engine::UiImage*) { return "KIVGrayScaleUI is attached to a scene object without a UI image: "; }
}  // namespace

template <typename Target>
void GrayscaleEffect<Target>::OnCreate() {
  // One material for all, made when first needed (and again should the shader be replaced).
  const Engine::Shader* shader = Engine::Shader::Find(kShader);
  if (!shader) {
    material_.reset();
  } else if (!material_ || &material_->GetShader() != shader) {
    material_ = std::make_shared<Engine::Material>(shader);
  }
  target_ = Get<Target>();
  Target* t = target_.Get();
  if (!t) {
    Engine::Log::Warning(std::string(missingTarget(static_cast<Target*>(nullptr))) + Object().Name());
    return;
  }
  if (material_) {
    t->SetMaterial(material_);
    apply(intensity);
  } else {
    Engine::Log::Warning("Could not load KIVGrayScale shader!!!!");
    t->color.a = 0.75f;
  }
}

template <typename Target>
void GrayscaleEffect<Target>::apply(float value) {
  Target* t = target_.Get();
  if (!t || !material_) return;
  // Each renderer gets its own copy of the shared material, so intensities do not leak across.
  t->OwnMaterial().SetFloat(kAmount, Engine::Clamp01(value));
}

template class GrayscaleEffect<Engine::SpriteRenderer>;
template class GrayscaleEffect<Engine::UiImage>;

}  // namespace KivUtils::Visual
