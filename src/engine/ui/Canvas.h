#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Fields.h"

namespace Engine {

enum class CanvasMode {
  ScreenOverlay,  // over everything, in screen pixels
  CameraSpace,    // in a camera's viewport, sorted with the world by layer and order
  WorldSpace,     // a plane in the world; the object's transform scales canvas units to world units
};
inline constexpr auto EnumEntries(CanvasMode*) {
  return std::array{std::pair{"ScreenOverlay", CanvasMode::ScreenOverlay}, std::pair{"CameraSpace", CanvasMode::CameraSpace},
                    std::pair{"WorldSpace", CanvasMode::WorldSpace}};
}

// A rectangle of a UI element relative to its parent's: anchors (0…1 of the parent) give the
// reference points, sizeDelta adds to the anchored size, pivot (0…1 of its own size) sits at
// anchoredPosition from the anchors. The transform's local rotation and scale turn and scale the
// element about its pivot.
class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  static void Describe(Fields<UiRect>& f) {
    f("anchorMin", &UiRect::anchorMin)("anchorMax", &UiRect::anchorMax)("pivot", &UiRect::pivot)(
        "anchoredPosition", &UiRect::anchoredPosition)("sizeDelta", &UiRect::sizeDelta);
  }

  // The rectangle in its own space (origin at the pivot), in canvas units.
  Rect LocalRect() const;
  // Its size in canvas units.
  Vec2 Size() const { Rect r = LocalRect(); return {r.width, r.height}; }
};

// The root of a piece of UI. Canvas units follow referenceResolution: the canvas is scaled so
// that its reference width (matchWidthOrHeight 0) or height (1), or a blend, fills the screen or
// the camera's viewport; with fitInside the whole reference rectangle shows on any screen shape
// (a panel as big as the reference then never leaves a narrow or a wide screen). Children with UiRect lay out inside it; UiImage, TextLabel and the
// controls on them draw in hierarchy order, later siblings on top.
class Canvas : public Component, public DrawSource {
 public:
  CanvasMode renderMode = CanvasMode::ScreenOverlay;
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;
  bool fitInside = false;
  Handle<Camera> camera;  // CameraSpace: the camera (main camera when empty)
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  static void Describe(Fields<Canvas>& f) {
    f("renderMode", &Canvas::renderMode)("referenceResolution", &Canvas::referenceResolution)(
        "matchWidthOrHeight", &Canvas::matchWidthOrHeight)("fitInside", &Canvas::fitInside)("camera", &Canvas::camera)(
        "sortingLayerName", &Canvas::sortingLayerName)("sortingOrder", &Canvas::sortingOrder);
  }

  // Canvas units across the canvas, and screen pixels per canvas unit.
  Vec2 Size() const;
  float ScaleFactor() const;
  // Canvas space (origin bottom-left, canvas units) to screen pixels.
  Affine2 CanvasToScreen() const;
  // A UI object's own space (origin at its pivot) to canvas space; its rectangle in that space.
  Affine2 ElementToCanvas(const SceneObject& element) const;
  Rect ElementRect(const SceneObject& element) const;
  // The screen rectangle's bounding box of an element (pixels, y up).
  Rect ElementScreenRect(const SceneObject& element) const;
  Camera* TargetCamera() const;

  static Canvas* Of(const SceneObject& element);  // nearest canvas above (or on) the object
  static std::vector<Canvas*> All();

  int DrawLayerIndex() const override;
  int DrawOrder() const override { return sortingOrder; }
  bool IsScreenOverlay() const override { return renderMode == CanvasMode::ScreenOverlay; }
  void Draw(DrawContext& ctx) override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Affine2 parentSpace(const SceneObject& element, Rect& parentRect) const;
  void drawTree(DrawContext& ctx, SceneObject& o, const Affine2& canvasToCurrent, float alpha);
};

}  // namespace Engine
