/*
 * Scales a canvas to the screen, a camera's viewport or a plane in the world, then lays out and
 * draws the objects under it. Layout is computed on demand rather than stored: ElementRect and
 * ElementToCanvas recurse up the parents until they reach the canvas object, whose rectangle is
 * Size(). Drawing goes the other way, with Draw choosing the starting matrix for the render mode
 * and drawTree multiplying in one transform per level. Enabled canvases share one list, which the
 * pointer code reads through All().
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiImage.h"

namespace Engine {

KIV_COMPONENT(Canvas);
KIV_COMPONENT(UiRect);

namespace {
// Holds plain pointers without owning them, so OnEnabled and OnDisabled must stay paired or the
// list would keep a dead canvas.
std::vector<Canvas*>& canvases() {
  static std::vector<Canvas*> c;
  return c;
}
}  // namespace

Rect UiRect::LocalRect() const {
  if (Canvas* c = Canvas::Of(Object())) return c->ElementRect(Object());
  // With no canvas above there is no parent rectangle to anchor to, so sizeDelta alone is the
  // size: the defaults give {-50, -50, 100, 100}.
  return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
}

Canvas* Canvas::Of(const SceneObject& element) {
  // The search starts at the element itself, so an object that carries a canvas belongs to that
  // one and not to an outer canvas.
  for (const SceneObject* o = &element; o; o = o->Parent())
    if (auto* c = o->Get<Canvas>()) return c;
  return nullptr;
}

std::vector<Canvas*> Canvas::All() { return canvases(); }

void Canvas::OnEnabled() {
  canvases().push_back(this);
  FrameRenderer::Register(this);
  // Runs on each enable; Install returns at once after the first call.
  Ui::Install();
}

void Canvas::OnDisabled() {
  std::erase(canvases(), this);
  FrameRenderer::Unregister(this);
}

int Canvas::DrawLayerIndex() const { return SortingLayers::IndexOf(sortingLayerName); }

Camera* Canvas::TargetCamera() const {
  if (Camera* c = camera.Get()) return c;
  return Camera::Main();
}

float Canvas::ScaleFactor() const {
  if (renderMode == CanvasMode::WorldSpace) return 1;
  Rect r{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  if (renderMode == CanvasMode::CameraSpace)
    if (Camera* c = TargetCamera()) r = c->PixelRect();
  // A zero or negative size would reach log2 or give a scale of 0, which Size() divides by, so
  // such cases fall back to 1.
  if (r.width <= 0 || r.height <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  if (fitInside) return std::min(r.width / referenceResolution.x, r.height / referenceResolution.y);
  // Blending the logarithms makes halving and doubling cancel out. A 960x2160 screen with a
  // 1920x1080 reference has ratios 0.5 and 2, logs -1 and 1; at match 0.5 the blend is 0 and the
  // scale 1, where a plain average would give 1.25. With fitInside the same screen gives 0.5.
  float lw = std::log2(r.width / referenceResolution.x), lh = std::log2(r.height / referenceResolution.y);
  return std::exp2(Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
}

Vec2 Canvas::Size() const {
  if (renderMode == CanvasMode::WorldSpace) {
    if (auto* r = Object().Get<UiRect>()) return r->sizeDelta;
    return referenceResolution;
  }
  float s = ScaleFactor();
  Rect r{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  if (renderMode == CanvasMode::CameraSpace)
    if (Camera* c = TargetCamera()) r = c->PixelRect();
  // Dividing by the scale turns pixels into canvas units: a 3840x2160 screen at scale 2 is
  // 1920x1080 units.
  return {r.width / s, r.height / s};
}

Affine2 Canvas::CanvasToScreen() const {
  float s = ScaleFactor();
  switch (renderMode) {
    case CanvasMode::ScreenOverlay: return {s, 0, 0, s, 0, 0};
    case CanvasMode::CameraSpace: {
      Rect r = TargetCamera() ? TargetCamera()->PixelRect() : Rect{0, 0, 0, 0};
      return {s, 0, 0, s, r.x, r.y};
    }
    case CanvasMode::WorldSpace: {
      Vec2 size = Size();
      // The rightmost matrix applies first: it moves the origin from the bottom-left corner to the
      // centre, so the object's position is the middle of the canvas. Draw builds the same matrix
      // and must stay in step.
      Affine2 toWorld = transform().LocalToWorld() * Affine2{1, 0, 0, 1, -size.x / 2, -size.y / 2};
      Camera* c = TargetCamera();
      return c ? c->WorldToScreenMatrix() * toWorld : toWorld;
    }
  }
  return {};
}

Rect Canvas::ElementRect(const SceneObject& o) const {
  // Ends the recursion. The canvas's own rectangle starts at 0,0 whatever its pivot.
  if (&o == &Object() || !o.Parent()) {
    Vec2 s = Size();
    return {0, 0, s.x, s.y};
  }
  Rect pr = ElementRect(*o.Parent());
  if (auto* r = o.Get<UiRect>()) {
    // Anchors apart stretch with the parent and sizeDelta adds to that: anchors 0 and 1 in an 800
    // wide parent with sizeDelta -20 give 780. With pivot 0.5 the rectangle then starts at x =
    // -390.
    Vec2 size{(r->anchorMax.x - r->anchorMin.x) * pr.width + r->sizeDelta.x,
              (r->anchorMax.y - r->anchorMin.y) * pr.height + r->sizeDelta.y};
    return {-r->pivot.x * size.x, -r->pivot.y * size.y, size.x, size.y};
  }
  Vec3 lp = o.transform.LocalPosition();
  // An object without UiRect passes on its parent's area, shifted into its own space: {0, 0, 800,
  // 600} at local position (100, 50) becomes {-100, -50, 800, 600}. Children below it can thus
  // still anchor to that area.
  return {pr.x - lp.x, pr.y - lp.y, pr.width, pr.height};
}

Affine2 Canvas::ElementToCanvas(const SceneObject& o) const {
  if (&o == &Object() || !o.Parent()) return {};
  const SceneObject& parent = *o.Parent();
  Rect pr = ElementRect(parent);
  Affine2 pa = ElementToCanvas(parent);
  Vec2 at;
  if (auto* r = o.Get<UiRect>()) {
    Vec2 pMin{pr.x + r->anchorMin.x * pr.width, pr.y + r->anchorMin.y * pr.height};
    Vec2 pMax{pr.x + r->anchorMax.x * pr.width, pr.y + r->anchorMax.y * pr.height};
    // The pivot lands at its own fraction between the two anchor points, plus anchoredPosition. In
    // a parent running from x = -400 to 400, both anchors at 1 and an offset of -10 give 390.
    at = {pMin.x + (pMax.x - pMin.x) * r->pivot.x + r->anchoredPosition.x,
          pMin.y + (pMax.y - pMin.y) * r->pivot.y + r->anchoredPosition.y};
  } else {
    at = o.transform.LocalPosition().xy();
  }
  Vec3 s = o.transform.LocalScale();
  return pa * Affine2::TRS(at, o.transform.LocalRotation(), {s.x, s.y});
}

Rect Canvas::ElementScreenRect(const SceneObject& o) const {
  Affine2 m = CanvasToScreen() * ElementToCanvas(o);
  Rect r = ElementRect(o);
  // All four corners are transformed because rotation can make any of them the extreme; for a
  // turned element the box is larger than the element.
  Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x + r.width, r.y + r.height}),
               m.Apply({r.x, r.y + r.height})};
  RenderBounds b = RenderBounds::FromPoints(c, 4);
  return {b.Min().x, b.Min().y, b.Size().x, b.Size().y};
}

// Repeats the placement of ElementToCanvas for each child so the matrix can be carried down.
// Change both together, or hits and screen rectangles will no longer match what is drawn.
void Canvas::drawTree(DrawContext& ctx, SceneObject& o, const Affine2& toCurrent, float alpha) {
  Rect local = ElementRect(o);
  for (const auto& c : o.Components()) {
    if (!c->IsEnabled()) continue;
    if (auto* g = dynamic_cast<UiGraphic*>(c.get())) g->DrawUi(ctx, toCurrent, local, alpha);
    else if (auto* t = dynamic_cast<TextLabel*>(c.get())) t->DrawInBox(ctx, toCurrent, local, 1, alpha);
  }
  // The clip starts after the object's own graphics, so a scroll view's background is not cut to
  // its viewport, while its children are.
  auto* scroll = o.Get<UiScrollView>();
  bool clipped = scroll && scroll->IsEnabled();
  if (clipped) {
    const SceneObject& vp = scroll->viewport ? scroll->viewport->Object() : o;
    ctx.PushClip(ElementScreenRect(vp));
  }
  for (const auto& ch : o.Children()) {
    // A child with its own Canvas is left out, because an enabled canvas registers with
    // FrameRenderer and draws its own subtree.
    if (!ch->ActiveSelf() || ch->IsDestroying() || ch->Get<Canvas>()) continue;
    Vec2 at;
    Rect pr = local;
    if (auto* r = ch->Get<UiRect>()) {
      Vec2 pMin{pr.x + r->anchorMin.x * pr.width, pr.y + r->anchorMin.y * pr.height};
      Vec2 pMax{pr.x + r->anchorMax.x * pr.width, pr.y + r->anchorMax.y * pr.height};
      at = {pMin.x + (pMax.x - pMin.x) * r->pivot.x + r->anchoredPosition.x,
            pMin.y + (pMax.y - pMin.y) * r->pivot.y + r->anchoredPosition.y};
    } else {
      at = ch->transform.LocalPosition().xy();
    }
    Vec3 s = ch->transform.LocalScale();
    drawTree(ctx, *ch, toCurrent * Affine2::TRS(at, ch->transform.LocalRotation(), {s.x, s.y}), alpha);
  }
  if (clipped) ctx.PopClip();
}

void Canvas::Draw(DrawContext& ctx) {
  Affine2 toCurrent;
  switch (renderMode) {
    case CanvasMode::ScreenOverlay: toCurrent = CanvasToScreen(); break;
    case CanvasMode::CameraSpace:
      // A context for another camera draws nothing, so the canvas shows just through its target.
      if (ctx.camera != TargetCamera()) return;
      // Goes to screen pixels and back through the context's own matrix, which cancels out when
      // the context later applies toScreen.
      toCurrent = ctx.toScreen.Inverse() * CanvasToScreen();
      break;
    case CanvasMode::WorldSpace: {
      Vec2 size = Size();
      toCurrent = transform().LocalToWorld() * Affine2{1, 0, 0, 1, -size.x / 2, -size.y / 2};
      break;
    }
  }
  drawTree(ctx, Object(), toCurrent, 1);
}

}  // namespace Engine
