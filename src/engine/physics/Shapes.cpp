/*
 * Turns the fields of collider components into local shapes, appended to the caller's polygon and
 * circle lists. Box and circle fall back to the sprite's rectangle when their size is zero, the
 * polygon when it has fewer than three points, and each to a fixed unit shape when there is no
 * usable sprite. Polygon outlines are first made counter-clockwise, because the convexity test and
 * the ear clipping both read a positive cross product as a left turn. A convex outline within the
 * point limit stays whole; others are cut into triangles.
 */
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(Engine::BoxCollider);
KIV_COMPONENT(Engine::CircleCollider);
KIV_COMPONENT(Engine::PolygonCollider);
KIV_COMPONENT(Engine::RigidBody);

namespace Engine {
namespace {

constexpr int kMaxConvex = 8;  // Box2D's polygon limit

// Twice the signed area of the triangle o, a, b: positive for a left turn, zero when the points
// lie on one line.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum, positive for counter-clockwise: the square (0,0), (1,0), (1,1), (0,1) gives 1, and
// -1 when reversed.
float signedArea(const std::vector<Vec2>& p) {
  float a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

bool isConvex(const std::vector<Vec2>& p) {
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i)
    if (cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0) return false;
  return true;
}

// Expects a, b, c counter-clockwise. Points on an edge count as inside, so a corner touching a
// candidate ear blocks it.
bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a simple counter-clockwise outline into triangles.
void triangulate(std::vector<Vec2> p, std::vector<std::vector<Vec2>>& out) {
  std::size_t guard = 0;
  while (p.size() > 3 && guard++ < 10000) {
    const std::size_t n = p.size();
    bool clipped = false;
    for (std::size_t i = 0; i < n; ++i) {
      Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
      if (cross(a, b, c) <= 0) continue;  // reflex or flat corner
      bool empty = true;
      for (std::size_t k = 0; k < n && empty; ++k) {
        if (k == i || k == (i + 1) % n || k == (i + n - 1) % n) continue;
        if (insideTriangle(p[k], a, b, c)) empty = false;
      }
      if (!empty) continue;
      out.push_back({a, b, c});
      // Dropping b joins a directly to c, so the rest is again a closed outline with one corner
      // less.
      p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not a simple outline: keep what was found
  }
  if (p.size() == 3 && cross(p[0], p[1], p[2]) > 0) out.push_back(p);
}

}  // namespace

bool Collider::SpriteRect(Rect& out) const {
  auto* sr = Get<SpriteRenderer>();
  if (!sr || !sr->sprite) return false;
  out = sr->LocalRect();
  // Mirrors about the local origin, not the rectangle's centre: x -1 with width 3 spans -1 to 2
  // and becomes -2 to 1.
  if (sr->flipX) out.x = -(out.x + out.width);
  if (sr->flipY) out.y = -(out.y + out.height);
  return out.width > 0 && out.height > 0;
}

void BoxCollider::LocalShapes(std::vector<std::vector<Vec2>>& polygons, std::vector<Circle>&) const {
  Vec2 s = size;
  Vec2 c = offset;
  if (s.x == 0 && s.y == 0) {
    Rect r;
    if (SpriteRect(r)) {
      s = {r.width, r.height};
      c = c + r.Center();
    } else {
      s = {1, 1};
    }
  }
  // Absolute values keep the corners counter-clockwise when one size is negative.
  Vec2 h{std::fabs(s.x) / 2, std::fabs(s.y) / 2};
  polygons.push_back({{c.x - h.x, c.y - h.y}, {c.x + h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}, {c.x - h.x, c.y + h.y}});
}

void CircleCollider::LocalShapes(std::vector<std::vector<Vec2>>&, std::vector<Circle>& circles) const {
  float r = radius;
  Vec2 c = offset;
  if (r == 0) {
    Rect rect;
    if (SpriteRect(rect)) {
      // The longer side is the diameter: a 2 by 1 sprite gives radius 1.
      r = std::max(rect.width, rect.height) / 2;
      c = c + rect.Center();
    } else {
      r = 0.5f;
    }
  }
  circles.push_back({c, std::fabs(r)});
}

void PolygonCollider::LocalShapes(std::vector<std::vector<Vec2>>& polygons, std::vector<Circle>&) const {
  std::vector<Vec2> p;
  if (points.size() >= 3) {
    for (Vec2 v : points) p.push_back(v + offset);
  } else {
    Rect r;
    if (!SpriteRect(r)) r = {-0.5f, -0.5f, 1, 1};
    p = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (Vec2& v : p) v = v + offset;
  }
  if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
  if (p.size() <= static_cast<std::size_t>(kMaxConvex) && isConvex(p)) {
    polygons.push_back(std::move(p));
    return;
  }
  triangulate(std::move(p), polygons);
}

}  // namespace Engine
