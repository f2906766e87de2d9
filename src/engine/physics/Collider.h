#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/IndexedList.h"
#include "engine/core/Math.h"
#include "engine/scene/Fields.h"

class b2Body;
class b2Fixture;

namespace Engine {

class RigidBody;
namespace detail {
struct PhysicsAccess;
}

// A 2D shape that takes part in hit tests, ray casts and contacts. It rides on the nearest
// enabled RigidBody of its object or its parents; without one it is a static shape that follows
// its transform. A trigger reports overlaps and pushes nothing.
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec2 offset{0, 0};
  float density = 1;
  float friction = 0.4f;
  float bounciness = 0;

  static void Describe(Fields<Collider>& f) {
    f("isTrigger", &Collider::isTrigger)("offset", &Collider::offset)("density", &Collider::density)(
        "friction", &Collider::friction)("bounciness", &Collider::bounciness);
  }

  RigidBody* AttachedRigidBody() const;
  bool OverlapPoint(Vec2 worldPoint) const;
  // World-space box around the shape (empty while the collider is off or collapsed).
  Rect Bounds() const;
  bool IsTouching(const Collider& other) const;
  // Creation order, for stable results.
  std::uint64_t Sequence() const { return sequence_; }
  // Call after changing the shape's fields so the physics shape is rebuilt.
  void MarkShapeChanged() { shapeDirty_ = true; }

  // Shapes in the collider's local space (offset applied); polygons are convex, at most 8 points,
  // counter-clockwise.
  struct Circle {
    Vec2 center;
    float radius = 0;
  };
  virtual void LocalShapes(std::vector<std::vector<Vec2>>& polygons, std::vector<Circle>& circles) const = 0;

 protected:
  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;
  // The sprite rectangle of a renderer on the same object, for shapes whose size was not set.
  bool SpriteRect(Rect& out) const;

 private:
  friend struct detail::PhysicsAccess;
  std::vector<b2Fixture*> fixtures_;
  b2Body* ownBody_ = nullptr;  // static body of a collider without a rigid body
  RigidBody* body_ = nullptr;  // the rigid body it rides on
  Affine2 built_{};            // shape placement relative to its body when last built
  bool shapeDirty_ = true;
  std::uint64_t sequence_ = 0;
  std::uint32_t stamp_ = 0;    // query de-duplication
  std::uint32_t worldGeneration_ = 0;
  ListSlot slot_;
};

// A rectangle; a zero size takes the sprite's rectangle (and its centre) from a renderer on the
// same object, else 1 × 1.
class BoxCollider : public Collider {
 public:
  Vec2 size{0, 0};
  static void Describe(Fields<BoxCollider>& f) { f.Inherit<Collider>()("size", &BoxCollider::size); }
  void LocalShapes(std::vector<std::vector<Vec2>>& polygons, std::vector<Circle>& circles) const override;
};

// A circle; a zero radius takes half the larger side of the sprite's rectangle, else 0.5.
class CircleCollider : public Collider {
 public:
  float radius = 0;
  static void Describe(Fields<CircleCollider>& f) { f.Inherit<Collider>()("radius", &CircleCollider::radius); }
  void LocalShapes(std::vector<std::vector<Vec2>>& polygons, std::vector<Circle>& circles) const override;
};

// An outline of any shape (concave ones are split into triangles); no points take the sprite's
// rectangle.
class PolygonCollider : public Collider {
 public:
  std::vector<Vec2> points;
  static void Describe(Fields<PolygonCollider>& f) { f.Inherit<Collider>()("points", &PolygonCollider::points); }
  void LocalShapes(std::vector<std::vector<Vec2>>& polygons, std::vector<Circle>& circles) const override;
};

}  // namespace Engine
