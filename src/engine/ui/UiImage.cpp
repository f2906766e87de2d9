/*
 * Draws a canvas element's image as a textured quad, a bordered sprite or a plain coloured
 * rectangle. DrawUi settles the tint first, then the cases that end early (invisible, no sprite,
 * sliced), and after that shapes the rectangle and the texture coordinates for aspect and fill
 * before mapping the corners through the transform.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/TweenComponents.h"

namespace Engine {

namespace {
// Fade and Color tweens of a TweenAnimation animate UI images too.
[[maybe_unused]] const bool colorTweens = (TweenAnimation::AddColorTarget<UiGraphic>(1), true);
}  // namespace

KIV_COMPONENT(UiImage);

// Copies the material on the first call, so edits through the returned reference do not reach
// others sharing it. SetMaterial clears the flag, and the next call copies again.
Material& UiGraphic::OwnMaterial() {
  if (!ownsMaterial_) {
    material_ = material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
    ownsMaterial_ = true;
  }
  return *material_;
}

void UiImage::DrawUi(DrawContext& ctx, const Affine2& m, Rect r, float alpha) {
  Color c = color * stateTint;
  c.a *= alpha;
  if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
  if (!sprite || !sprite->texture) {
    if (sprite) return;  // a sprite that failed to load draws nothing
    Vec2 q[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x + r.width, r.y + r.height}),
                 m.Apply({r.x, r.y + r.height})};
    ctx.Quad(nullptr, q, {0, 0, 1, 1}, c);
    return;
  }
  if (type == ImageType::Sliced) {
    ctx.SlicedSprite(*sprite, m, r, c, GetMaterial().get(), 1.0f / sprite->pixelsPerUnit);
    return;
  }
  Rect uv = sprite->UV();
  if (preserveAspect && sprite->rect.height > 0) {
    float aspect = sprite->rect.width / sprite->rect.height;
    // A 200x100 sprite in a 300x100 rectangle: 3 is more than 2, so w is 200 and x moves by 50.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r = {r.x + (r.width - w) / 2, r.y, w, r.height};
    } else {
      float h = r.width / aspect;
      r = {r.x, r.y + (r.height - h) / 2, r.width, h};
    }
  }
  if (type == ImageType::Filled) {
    float t = Clamp01(fillAmount);
    if (t <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
      // uv.width holds the far edge, not a size. From 0.2 to 0.6 at half fill, du is 0.2: the left
      // origin shows 0.2 to 0.4, the right one 0.4 to 0.6.
      float du = (uv.width - uv.x) * t;
      if (fillOrigin == 0) {
        r.width *= t;
        uv.width = uv.x + du;
      } else {
        r.x += r.width * (1 - t);
        r.width *= t;
        uv.x = uv.width - du;
      }
    } else {
      float dv = (uv.height - uv.y) * t;
      if (fillOrigin == 0) {  // from the bottom: v grows downwards
        r.height *= t;
        uv.y = uv.height - dv;
      } else {
        r.y += r.height * (1 - t);
        r.height *= t;
        uv.height = uv.y + dv;
      }
    }
  }
  Vec2 q[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x + r.width, r.y + r.height}),
               m.Apply({r.x, r.y + r.height})};
  ctx.SpriteQuad(*sprite, q, uv, c, GetMaterial().get());
}

}  // namespace Engine
