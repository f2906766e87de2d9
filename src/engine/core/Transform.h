#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"

namespace Engine {

class SceneObject;

// Position, rotation and scale of a scene object relative to its parent, and the object tree.
// 2D: the world is the x/y plane; rotation about z turns the object, rotation about x or y
// narrows it (a card seen turning), z orders nothing by itself and is kept for the Parts' use.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : object_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return *object_; }

  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; ++changes_; }
  Vec3 Position() const;
  void SetPosition(Vec3 p);

  Vec3 LocalEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vec3 e) { localEuler_ = e; ++changes_; }
  float LocalRotation() const { return localEuler_.z; }  // degrees about z
  void SetLocalRotation(float degrees) { localEuler_.z = degrees; ++changes_; }
  Vec3 EulerAngles() const;
  void SetEulerAngles(Vec3 e);
  float Rotation() const { return EulerAngles().z; }
  void SetRotation(float degrees);

  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; ++changes_; }
  Vec3 LossyScale() const;

  Transform* Parent() const;
  // worldPositionStays keeps the world position, rotation and scale; otherwise the local values stay.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* Root();
  bool IsChildOf(const Transform* other) const;  // true for itself too

  int ChildCount() const;
  Transform* GetChild(int index) const;
  // "Panel/Play": a path of child names below this transform.
  Transform* Find(std::string_view path) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

  Affine2 LocalMatrix() const;
  Affine2 LocalToWorld() const;
  Affine2 WorldToLocal() const { return LocalToWorld().Inverse(); }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const;
  Vec3 Right() const;
  Vec3 Up() const;
  void Translate(Vec3 delta) { SetPosition(Position() + delta); }

  // Grows with every change of any transform (values or parent): lets caches of world placement
  // (physics shapes) skip their refresh while nothing moved.
  static std::uint64_t ChangeCount() { return changes_; }

 private:
  SceneObject* object_;
  Vec3 localPosition_{};
  Vec3 localEuler_{};
  Vec3 localScale_{1, 1, 1};
  static inline std::uint64_t changes_ = 0;
};

}  // namespace Engine
