/*
 * Turns a row of points into a flat band of triangles, drawn without a texture. Bounds() and
 * Draw() both start from worldPoints(), which maps the points and drops repeats. Draw() sets two
 * vertices at each remaining point, one on either side, and joins neighbouring pairs with two
 * triangles.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

KIV_COMPONENT(LineRenderer);

std::vector<Vec2> LineRenderer::worldPoints() const {
  std::vector<Vec2> out;
  out.reserve(points.size());
  Affine2 m = useWorldSpace ? Affine2{} : transform().LocalToWorld();
  for (const Vec3& p : points) {
    // Repeated neighbours would make a segment with no direction to take a normal from.
    Vec2 q = m.Apply(p.xy());
    if (out.empty() || Vec2::Distance(out.back(), q) > 1e-6f) out.push_back(q);
  }
  // A closed outline given with its first point repeated at the end.
  if (out.size() > 2 && Vec2::Distance(out.front(), out.back()) <= 1e-6f) out.pop_back();
  return out;
}

RenderBounds LineRenderer::Bounds() const {
  auto p = worldPoints();
  if (p.empty()) return Renderer::Bounds();
  RenderBounds b = RenderBounds::FromPoints(p.data(), static_cast<int>(p.size()));
  b.extents += Vec2{width / 2, width / 2};
  return b;
}

void LineRenderer::Draw(DrawContext& ctx) {
  if (color.a <= 0 || width <= 0) return;
  auto p = worldPoints();
  const int n = static_cast<int>(p.size());
  if (n < 2) return;
  // Tests the raw points, since worldPoints() has already dropped a repeated last one.
  bool closed = (loop || (points.size() > 2 && Vec3::Distance(points.front(), points.back()) <= 1e-6f)) && n > 2;
  const float half = width / 2;
  auto normalOf = [](Vec2 a, Vec2 b) {
    Vec2 d = (b - a).Normalized();
    return Vec2{-d.y, d.x};
  };
  std::vector<DrawContext::Vertex> v;
  v.reserve(static_cast<std::size_t>(n) * 2);
  for (int i = 0; i < n; ++i) {
    bool hasPrev = closed || i > 0, hasNext = closed || i < n - 1;
    Vec2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
    Vec2 nIn = hasPrev ? normalOf(prev, cur) : normalOf(cur, next);
    Vec2 nOut = hasNext ? normalOf(cur, next) : nIn;
    Vec2 miter = (nIn + nOut).Normalized();
    // Where the line turns straight back the two normals cancel out and leave no miter direction.
    if (miter.Length() < 1e-4f) miter = nOut;
    // At a right angle with width 0.1, dot is about 0.707 and len about 0.071.
    float dot = Vec2::Dot(miter, nOut);
    // Sharp corners would spike far out: cap the miter at twice the width.
    float len = std::min(half / std::max(dot, 1e-3f), width * 2);
    v.push_back({cur + miter * len, color, {0, 0}});
    v.push_back({cur - miter * len, color, {0, 1}});
  }
  std::vector<int> idx;
  int segs = closed ? n : n - 1;
  for (int i = 0; i < segs; ++i) {
    // The modulo closes the loop: with n = 4, segment 3 joins vertices 6 and 7 to 0 and 1.
    int a = 2 * i, b = 2 * ((i + 1) % n);
    int q[6] = {a, a + 1, b + 1, a, b + 1, b};
    idx.insert(idx.end(), q, q + 6);
  }
  ctx.Triangles(nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

}  // namespace Engine
