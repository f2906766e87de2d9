/*
 * Computes world placement from local values and edits the object tree. Only local position,
 * angles and scale are stored; each world value is worked out on request by walking up the
 * parents, and the world setters convert back through the parent. SetParent moves an object's
 * unique_ptr from one owner list to another, then restores its world placement if asked and
 * reports a change of activity to World. The setters and SetParent raise the shared changes_
 * counter that caches compare against.
 */
#include "engine/core/Transform.h"

#include <cmath>

#include "engine/core/World.h"

namespace Engine {

Affine2 Transform::LocalMatrix() const {
  // Turning about x or y shows the object edge-on: its height or width shrinks by the cosine.
  float sx = localScale_.x * std::cos(localEuler_.y * Deg2Rad);
  // Past 90 degrees the cosine turns negative and the object is mirrored: with x at 180 a height
  // scale of 1 becomes -1.
  float sy = localScale_.y * std::cos(localEuler_.x * Deg2Rad);
  return Affine2::TRS(localPosition_.xy(), localEuler_.z, {sx, sy});
}

Affine2 Transform::LocalToWorld() const {
  Affine2 m = LocalMatrix();
  // Each parent goes on the left, so the object's own matrix is applied first and the root's last.
  for (const SceneObject* p = object_->Parent(); p; p = p->Parent()) m = p->transform.LocalMatrix() * m;
  return m;
}

Vec3 Transform::Position() const {
  // The own matrix would only map the origin to localPosition: skip its trigonometry.
  const SceneObject* parent = object_->Parent();
  if (!parent) return localPosition_;
  Vec2 p = parent->transform.LocalToWorld().Apply(localPosition_.xy());
  float z = localPosition_.z;
  // Depth adds up plainly along the parents; their scale and rotation do not touch it.
  for (const SceneObject* o = object_->Parent(); o; o = o->Parent()) z += o->transform.localPosition_.z;
  return {p.x, p.y, z};
}

void Transform::SetPosition(Vec3 p) {
  ++changes_;
  SceneObject* parent = object_->Parent();
  if (!parent) {
    localPosition_ = p;
    return;
  }
  // World x/y is taken back through the parent's matrix. With the parent at x = 10 and scale 2,
  // world x = 14 is stored as 2. A parent scaled to 0 has no inverse, and the identity used
  // instead stores the world x/y as it is.
  Vec2 local = parent->transform.LocalToWorld().Inverse().Apply(p.xy());
  localPosition_ = {local.x, local.y, p.z - parent->transform.Position().z};
}

// Adds the angles axis by axis: 30 under a parent at 45 reads 75. The sum is not wrapped, so it
// may leave 0..360.
Vec3 Transform::EulerAngles() const {
  Vec3 e = localEuler_;
  for (const SceneObject* o = object_->Parent(); o; o = o->Parent()) e += o->transform.localEuler_;
  return e;
}

void Transform::SetEulerAngles(Vec3 e) {
  Vec3 parentE = object_->Parent() ? object_->Parent()->transform.EulerAngles() : Vec3{};
  localEuler_ = e - parentE;
  ++changes_;
}

// Changes the z angle alone: 90 asked for under a parent at 30 stores 60.
void Transform::SetRotation(float degrees) {
  float parentZ = object_->Parent() ? object_->Parent()->transform.EulerAngles().z : 0.0f;
  localEuler_.z = degrees - parentZ;
  ++changes_;
}

// Multiplies the scales axis by axis and ignores rotation between the levels, so it is exact only
// where no turned parent mixes the axes.
Vec3 Transform::LossyScale() const {
  Vec3 s = localScale_;
  for (const SceneObject* o = object_->Parent(); o; o = o->Parent()) s = Vec3::Scale(s, o->transform.localScale_);
  return s;
}

Transform* Transform::Parent() const {
  SceneObject* p = object_->Parent();
  return p ? &p->transform : nullptr;
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->Parent()) t = t->Parent();
  return t;
}

// Climbs from this transform to the root; a null other is never met and gives false.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->Parent())
    if (t == other) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  SceneObject* o = object_;
  SceneObject* newParent = parent ? &parent->Object() : nullptr;
  if (newParent == o->parent_) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle

  // World values, activity and the kept flag all depend on the old parents, so they must be read
  // before the object is moved.
  Vec3 worldPos = Position();
  Vec3 worldEuler = EulerAngles();
  Vec3 worldScale = LossyScale();
  const bool wasActive = o->ActiveInHierarchy();
  const bool wasKept = o->IsKeptAcrossScenes();

  auto& from = o->parent_ ? o->parent_->children_ : World::MutableRoots();
  std::unique_ptr<SceneObject> owned;
  for (auto it = from.begin(); it != from.end(); ++it) {
    if (it->get() == o) {
      // The pointer is moved out before its empty slot is erased; otherwise the erase would delete
      // the object.
      owned = std::move(*it);
      from.erase(it);
      break;
    }
  }
  if (!owned) return;
  ++changes_;
  o->parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(std::move(owned));
    // Only a root's flag is looked at, so below a parent the new root decides. An object moved out
    // to the top takes over the answer its old root gave.
    o->kept_ = false;
  } else {
    World::MutableRoots().push_back(std::move(owned));
    o->kept_ = wasKept;
  }

  if (worldPositionStays) {
    SetPosition(worldPos);
    SetEulerAngles(worldEuler);
    // Divides by the new parent's scale: a world scale of 2 under a parent of 4 is stored as 0.5.
    // On an axis where the parent's scale is about 0 the world scale itself is stored.
    Vec3 ps = newParent ? newParent->transform.LossyScale() : Vec3::One();
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; };
    localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
  }

  // Comes last because the hooks it sets off may read the new parent and placement. Moving between
  // two active parents calls no hooks.
  const bool nowActive = o->ActiveInHierarchy();
  if (wasActive != nowActive) World::HierarchyActivityChanged(o, nowActive);
}

int Transform::ChildCount() const { return static_cast<int>(object_->Children().size()); }

Transform* Transform::GetChild(int index) const {
  const auto& ch = object_->Children();
  if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
  return &ch[static_cast<std::size_t>(index)]->transform;
}

// Takes one name per round: "Panel/Play" looks for Panel, then for Play below it. Where siblings
// share a name the first one not being destroyed is taken, with no return to the others if the
// rest of the path fails. Inactive children are found, and an empty path gives this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (const auto& ch : t->object_->Children()) {
      if (ch->Name() == head && !ch->IsDestroying()) {
        next = &ch->transform;
        break;
      }
    }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

int Transform::SiblingIndex() const {
  const auto& list = object_->Parent() ? object_->Parent()->Children() : World::Roots();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == object_) return static_cast<int>(i);
  return -1;
}

// The index is the place the object has afterwards, counted with it taken out: moving A to 2 in A,
// B, C, D gives B, C, A, D. Too large values are clamped to the end, which SetAsLastSibling relies
// on.
void Transform::SetSiblingIndex(int index) {
  auto& list = object_->parent_ ? object_->parent_->children_
                                : World::MutableRoots();
  int cur = SiblingIndex();
  if (cur < 0) return;
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  auto owned = std::move(list[static_cast<std::size_t>(cur)]);
  list.erase(list.begin() + cur);
  list.insert(list.begin() + index, std::move(owned));
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec2 p = LocalToWorld().Apply(local.xy());
  return {p.x, p.y, Position().z + local.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec2 p = WorldToLocal().Apply(world.xy());
  return {p.x, p.y, world.z - Position().z};
}

// Turns by the world z angle only; scale and position are left out, so the length is kept.
Vec3 Transform::TransformDirection(Vec3 local) const {
  float rad = Rotation() * Deg2Rad;
  float c = std::cos(rad), s = std::sin(rad);
  return {c * local.x - s * local.y, s * local.x + c * local.y, local.z};
}

Vec3 Transform::Right() const { return TransformDirection({1, 0, 0}); }
Vec3 Transform::Up() const { return TransformDirection({0, 1, 0}); }

}  // namespace Engine
