#pragma once
#include <vector>

#include "engine/render/Renderer.h"

namespace Engine {

// A polyline of constant width in world units (or in the object's local space when
// useWorldSpace is off); loop closes it back to the first point.
class LineRenderer : public Renderer {
 public:
  std::vector<Vec3> points;
  float width = 0.1f;
  Color color = Color::White();
  bool loop = false;
  bool useWorldSpace = true;

  static void Describe(Fields<LineRenderer>& f) {
    f.Inherit<Renderer>()("points", &LineRenderer::points)("width", &LineRenderer::width)(
        "color", &LineRenderer::color)("loop", &LineRenderer::loop)("useWorldSpace", &LineRenderer::useWorldSpace);
  }

  void SetPoints(std::vector<Vec3> p) { points = std::move(p); }
  RenderBounds Bounds() const override;
  void Draw(DrawContext& ctx) override;

 private:
  std::vector<Vec2> worldPoints() const;
};

}  // namespace Engine
