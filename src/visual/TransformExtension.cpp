/*
 * Treats transforms as 2D objects by working on the z angle and on single position coordinates.
 * The look-at calls share angleTo: one form applies its result through set2DRotation, the other
 * only returns it, normalised.
 */
#include "visual/TransformExtension.h"

#include <cmath>

#include "visual/Geometry.h"

namespace KivUtils::Visual {

using Engine::Transform;
using Engine::Vec3;

namespace {
float angleTo(const Transform& t, Vec3 target) {
  Vec3 p = t.Position();
  // atan2 yields radians and the factor is 180/pi, so the result lies within -180 to 180: from
  // (0,0), a target at (0,-2) gives -90.
  return std::atan2(target.y - p.y, target.x - p.x) * 57.29578f;
}
}  // namespace

void TransformExtension::LookAt2D(Transform& t, const Transform& target) { LookAt2D(t, target.Position()); }
void TransformExtension::LookAt2D(Transform& t, Vec3 target) { set2DRotation(t, angleTo(t, target)); }

Vec3 TransformExtension::GetLookRotaion2D(const Transform& t, const Transform& target) {
  return GetLookRotaion2D(t, target.Position());
}
Vec3 TransformExtension::GetLookRotaion2D(const Transform& t, Vec3 target) {
  Vec3 e = t.EulerAngles();
  // Only z comes from the target; x and y are the current angles. A z of -90 is returned as 270.
  return {Geom::normalRotation(e.x), Geom::normalRotation(e.y), Geom::normalRotation(angleTo(t, target))};
}

void TransformExtension::set2DRotation(Transform& t, float rotation) {
  Vec3 e = t.EulerAngles();
  // x and y are written back unchanged so that a tilt about them survives.
  t.SetEulerAngles({e.x, e.y, rotation});
}
float TransformExtension::get2DRotation(const Transform& t) { return t.EulerAngles().z; }
void TransformExtension::setLocal2DRotation(Transform& t, float rotation) { t.SetLocalRotation(rotation); }

void TransformExtension::setX(Transform& t, float value) {
  Vec3 p = t.Position();
  p.x = value;
  t.SetPosition(p);
}
void TransformExtension::setY(Transform& t, float value) {
  Vec3 p = t.Position();
  p.y = value;
  t.SetPosition(p);
}

std::vector<Engine::SceneObject*> TransformExtension::GetChildrenAsSceneObjects(const Transform& t) {
  std::vector<Engine::SceneObject*> out;
  // Direct children only, in child order.
  for (int i = 0; i < t.ChildCount(); ++i) out.push_back(&t.GetChild(i)->Object());
  return out;
}

void SpriteRendererExtension::SetColorWithChildren(Engine::SpriteRenderer& renderer, Engine::Color color) {
  for (auto* r : renderer.Object().GetAllInChildren<Engine::SpriteRenderer>(true)) r->color = color;
}

}  // namespace KivUtils::Visual
