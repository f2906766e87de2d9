#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Resources.h"

namespace Engine {

// Base of what a canvas draws for an element: colour, material and whether it catches pointer
// rays. Controls tint their target graphic through `stateTint`.
class UiGraphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  Color stateTint = Color::White();  // set by controls (pressed, disabled, ...)

  static void Describe(Fields<UiGraphic>& f) {
    f("color", &UiGraphic::color)("raycastTarget", &UiGraphic::raycastTarget)("material", &UiGraphic::material_);
  }

  const std::shared_ptr<Material>& GetMaterial() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); ownsMaterial_ = false; }
  Material& OwnMaterial();

  // Draws into the element's rectangle `local` under `toCurrent`.
  virtual void DrawUi(DrawContext& ctx, const Affine2& toCurrent, Rect local, float alpha) = 0;

 private:
  std::shared_ptr<Material> material_;
  bool ownsMaterial_ = false;
};

enum class ImageType { Simple, Sliced, Filled };
inline constexpr auto EnumEntries(ImageType*) {
  return std::array{std::pair{"Simple", ImageType::Simple}, std::pair{"Sliced", ImageType::Sliced},
                    std::pair{"Filled", ImageType::Filled}};
}
enum class FillMethod { Horizontal, Vertical };
inline constexpr auto EnumEntries(FillMethod*) {
  return std::array{std::pair{"Horizontal", FillMethod::Horizontal}, std::pair{"Vertical", FillMethod::Vertical}};
}

// A sprite stretched over the element's rectangle (a plain colour without a sprite). Sliced keeps
// the sprite's borders; Filled shows fillAmount of it from the left (or bottom; fillOrigin 1:
// from the right or top).
class UiImage : public UiGraphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool preserveAspect = false;

  static void Describe(Fields<UiImage>& f) {
    f.Inherit<UiGraphic>()("sprite", &UiImage::sprite)("imageType", &UiImage::type)("fillMethod", &UiImage::fillMethod)(
        "fillOrigin", &UiImage::fillOrigin)("fillAmount", &UiImage::fillAmount)(
        "preserveAspect", &UiImage::preserveAspect);
  }

  void DrawUi(DrawContext& ctx, const Affine2& toCurrent, Rect local, float alpha) override;
};

}  // namespace Engine
