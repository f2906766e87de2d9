#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/events/Event.h"

class b2World;

namespace Engine {

class Collider;
class RigidBody;

struct RayHit {
  Collider* collider = nullptr;
  Vec2 point;
  Vec2 normal;         // surface normal where the ray enters (zero for a start inside the collider)
  float distance = 0;  // from the ray's origin
  float fraction = 0;  // distance / the ray's length
};

// A contact as one of its two colliders sees it.
struct Collision {
  Collider* collider = nullptr;       // the receiving side
  Collider* otherCollider = nullptr;  // the other side
  RigidBody* otherRigidBody = nullptr;
  Vec2 point;   // a contact point (the first of the manifold)
  Vec2 normal;  // from the other collider towards the receiving one
};

// Mixed into components that want contact callbacks. They are called after the physics step
// that found the change (never from inside the solver), on the components of the collider's
// object and of the object of the rigid body it is attached to. Enter and exit come once per
// pair of colliders; stay comes every step in between.
class PhysicsListener {
 public:
  virtual ~PhysicsListener() = default;
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
};

// The 2D physics world on Box2D, stepped in the loop's FixedStep phase. Colliders follow their
// transforms (moved, turned and scaled by anything); bodies of rigid bodies that simulate write
// their place back to their transforms after each step. Units are world units.
class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static void SetGravity(Vec2 gravity);  // default (0, -9.81)
  static Vec2 Gravity();

  // Every collider along the ray, nearest first; a collider holding the origin comes first with
  // distance 0. One hit per collider.
  static std::vector<RayHit> CastRayAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                        bool includeTriggers = true);
  static std::optional<RayHit> CastRay(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                       bool includeTriggers = true);
  // Colliders holding the point, oldest first. The out form reuses the caller's storage and can
  // skip the ordering (for callers that pick one hit by their own rule).
  static std::vector<Collider*> OverlapPointAll(Vec2 point, bool includeTriggers = true);
  static void OverlapPointAll(Vec2 point, std::vector<Collider*>& out, bool includeTriggers = true, bool sorted = true);
  static Collider* OverlapPoint(Vec2 point, bool includeTriggers = true);

  // Raised at the start of every step, before the simulation (for per-step game code).
  static Event<>& BeforeStep();

  // One step of the given seconds: brings bodies to their transforms, simulates, writes the bodies
  // back and dispatches the contact callbacks. The loop calls it with its fixed physics step.
  static void Step(float seconds);
  // Brings the physics shapes to their transforms now (queries do it by themselves).
  static void SyncTransforms();

  static int ColliderCount();
  // The colliders taking part in queries (enabled, on active objects), in no set order, and a
  // count that grows whenever that set changes.
  static const std::vector<Collider*>& Colliders();
  static std::uint64_t ColliderChanges();
  static int BodyCount();  // Box2D bodies, the colliders' own static ones included
  static b2World* NativeWorld();
  static void Reset();  // a fresh, empty world; gravity back to its default
};

}  // namespace Engine
