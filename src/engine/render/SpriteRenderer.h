#pragma once
#include <memory>

#include "engine/render/Renderer.h"

namespace Engine {

enum class SpriteDrawMode { Simple, Sliced };
inline constexpr auto EnumEntries(SpriteDrawMode*) {
  return std::array{std::pair{"Simple", SpriteDrawMode::Simple}, std::pair{"Sliced", SpriteDrawMode::Sliced}};
}

// Draws a sprite at its object's transform: the sprite's pivot sits on the object's position.
// colour tints (and its alpha fades) the picture; flips mirror it about the pivot. Sliced mode
// stretches a bordered sprite to `size` world units keeping its corners.
class SpriteRenderer : public Renderer {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  Vec2 size{1, 1};

  static void Describe(Fields<SpriteRenderer>& f) {
    f.Inherit<Renderer>()("sprite", &SpriteRenderer::sprite)("color", &SpriteRenderer::color)(
        "flipX", &SpriteRenderer::flipX)("flipY", &SpriteRenderer::flipY)("drawMode", &SpriteRenderer::drawMode)(
        "size", &SpriteRenderer::size);
  }

  RenderBounds Bounds() const override;
  // The sprite's rectangle in the object's local units (before flips).
  Rect LocalRect() const;
  void Draw(DrawContext& ctx) override;
};

}  // namespace Engine
