/*
 * Lays a sprite's rectangle around its pivot and carries its corners through the object's
 * transform, for bounds and for drawing.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

KIV_COMPONENT(SpriteRenderer);

Rect SpriteRenderer::LocalRect() const {
  if (!sprite) return {};
  Vec2 sz = drawMode == SpriteDrawMode::Sliced ? size : sprite->Size();
  // Puts the pivot at the local origin: a 2 by 1 sprite with pivot (0.5, 0) gives {-1, 0, 2, 1}.
  return {-sprite->pivot.x * sz.x, -sprite->pivot.y * sz.y, sz.x, sz.y};
}

RenderBounds SpriteRenderer::Bounds() const {
  if (!sprite) return Renderer::Bounds();
  Rect r = LocalRect();
  Affine2 m = transform().LocalToWorld();
  Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x + r.width, r.y + r.height}),
               m.Apply({r.x, r.y + r.height})};
  return RenderBounds::FromPoints(c, 4);
}

void SpriteRenderer::Draw(DrawContext& ctx) {
  if (!sprite || !sprite->texture || color.a <= 0) return;
  Affine2 m = transform().LocalToWorld();
  // Multiplied on the right, the flip acts in local space before the object's transform, and so
  // mirrors about the pivot.
  if (flipX || flipY) m = m * Affine2{flipX ? -1.0f : 1.0f, 0, 0, flipY ? -1.0f : 1.0f, 0, 0};
  Rect r = LocalRect();
  if (drawMode == SpriteDrawMode::Sliced) {
    ctx.SlicedSprite(*sprite, m, r, color, GetMaterial().get());
    return;
  }
  Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x + r.width, r.y + r.height}),
               m.Apply({r.x, r.y + r.height})};
  ctx.SpriteQuad(*sprite, c, sprite->UV(), color, GetMaterial().get());
}

}  // namespace Engine
