/*
 * Mirrors the scene's colliders and rigid bodies in a Box2D world and turns its contacts into
 * listener calls. Components register when enabled; sync() then creates bodies, decides which body
 * each collider rides on and builds fixtures from the transforms. A step runs in a fixed order:
 * sync, simulate, write the moved bodies back to their transforms, dispatch events. Contacts are
 * only recorded while Box2D works and are delivered afterwards, when listeners may change the
 * scene. Queries sync first, so they see transforms changed since the last step. All of it shares
 * one PhysicsAccess instance, whose generation number tells pointers into the current world from
 * those into a discarded one.
 */
#include "engine/physics/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/IndexedList.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Loop.h"

namespace Engine {
namespace detail {

namespace {

constexpr Vec2 kDefaultGravity{0, -9.81f};
constexpr float kFarAway = 1e5f;  // length of an endless ray

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }

// The tolerance is relative with a floor: values up to 1 may differ by 1e-5, values around 1000 by
// about 0.01. It keeps rounding in the transform maths from passing for movement, which would
// teleport bodies or rebuild fixtures.
bool near(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b))); }
bool near(const Affine2& x, const Affine2& y) {
  return near(x.a, y.a) && near(x.b, y.b) && near(x.c, y.c) && near(x.d, y.d) && near(x.tx, y.tx) && near(x.ty, y.ty);
}

// Rotation and position only, since a Box2D body has no scale. The first two numbers are the image
// of the x axis, the next two that of the y axis.
Affine2 poseOf(const b2Body* body) {
  const b2Transform& t = body->GetTransform();
  return {t.q.c, t.q.s, -t.q.s, t.q.c, t.p.x, t.p.y};
}

// A fixture lives only while its collider does (colliders drop their fixtures when they are
// switched off or destroyed), so the collider it names is always there.
Collider* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

// Two colliders in contact, by key (a < b).
struct Pair {
  // The smaller key goes first, so a contact finds the same map entry whichever way round Box2D
  // names its fixtures.
  std::uint64_t a = 0, b = 0;
  bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
};
struct PairState {
  int fixtures = 0;  // touching fixture pairs (polygons may be several)
  bool sensor = false;
  bool fresh = false;  // entered during this step: no stay yet
  Vec2 point, normal;  // normal from a towards b
};
// A change of contact waiting for dispatch(). It holds keys and not pointers, because a collider
// may be destroyed before its event is delivered.
struct PendingEvent {
  bool enter = true;
  Pair pair;
  bool sensor = false;
  Vec2 point, normal;
};

// Box2D calls this during a world step, and also calls EndContact when a touching fixture or body
// is destroyed. Switching off a collider therefore queues an exit event too.
class Recorder : public b2ContactListener {
 public:
  void BeginContact(b2Contact* contact) override { record(contact, true); }
  void EndContact(b2Contact* contact) override { record(contact, false); }

 private:
  void record(b2Contact* contact, bool begin);
};

}  // namespace

struct PhysicsAccess {
  std::unique_ptr<b2World> world;
  Recorder recorder;
  Vec2 gravity = kDefaultGravity;
  IndexedList<Collider, &Collider::slot_> colliders;
  IndexedList<RigidBody, &RigidBody::slot_> bodies;
  std::map<Pair, PairState> pairs;
  std::vector<PendingEvent> events;
  Event<> beforeStep;
  std::uint64_t nextSequence = 1;
  std::uint64_t colliderChanges = 1;
  std::uint32_t generation = 1;
  std::uint32_t stamp = 0;
  // Starts at the largest value, which no real change count has reached, so the first sync() is
  // not skipped.
  std::uint64_t syncedAt = ~std::uint64_t{0};
  bool dirty = true;        // registrations changed
  bool attachDirty = true;  // which body each collider rides on may have changed
  bool hooked = false;
  bool stepping = false;

  // The world is made on first use, so a query works before anything has been registered.
  static PhysicsAccess& Get() {
    static PhysicsAccess s;
    if (!s.world) s.makeWorld();
    return s;
  }

  void makeWorld() {
    world = std::make_unique<b2World>(toB2(gravity));
    world->SetContactListener(&recorder);
  }

  // Runs on every registration but joins the loop once. The flag survives reset(), so the step is
  // not added a second time.
  void hook() {
    if (hooked) return;
    hooked = true;
    Loop::AddSystem(LoopPhase::FixedStep, "Physics", [] { Physics::Step(static_cast<float>(Loop::FixedPhysicsStep())); }, 0);
    Loop::AddResetHook([] { Physics::Reset(); });
  }

  // ---- registration ----

  void addCollider(Collider* c) {
    hook();
    // The number is given when a collider is first enabled and kept when it is switched off and on
    // again, which keeps query results in a stable order.
    if (c->sequence_ == 0) c->sequence_ = nextSequence++;
    c->worldGeneration_ = generation;
    c->shapeDirty_ = true;
    colliders.Add(c);
    ++colliderChanges;
    dirty = attachDirty = true;
  }
  void removeCollider(Collider* c) {
    detach(c);
    colliders.Remove(c);
    ++colliderChanges;
    dirty = true;
  }
  void addBody(RigidBody* rb) {
    hook();
    rb->worldGeneration_ = generation;
    bodies.Add(rb);
    dirty = attachDirty = true;
  }
  // Colliders let go of their fixtures before the body is destroyed, because Box2D frees a body's
  // fixtures with it and fixtures_ would be left dangling. The next sync() finds them another body
  // or gives them their own.
  void removeBody(RigidBody* rb) {
    for (Collider* c : colliders)
      if (c->body_ == rb) detach(c);
    // A body registered before a reset belonged to the earlier world and went with it, so only one
    // of the current generation may be destroyed here.
    if (rb->body_ && rb->worldGeneration_ == generation) world->DestroyBody(rb->body_);
    rb->body_ = nullptr;
    bodies.Remove(rb);
    dirty = attachDirty = true;
  }

  // Drops a collider's fixtures and its own body.
  void detach(Collider* c) {
    // After a reset the Box2D objects are already gone, so an older collider only has its pointers
    // cleared.
    if (c->worldGeneration_ == generation) {
      if (c->body_ && c->body_->body_) {
        for (b2Fixture* f : c->fixtures_) c->body_->body_->DestroyFixture(f);
        // Removing a fixture makes Box2D weigh the body again from what is left, so the configured
        // mass has to be put back.
        applyMass(c->body_);
      }
      if (c->ownBody_) world->DestroyBody(c->ownBody_);  // takes its fixtures along
    }
    c->fixtures_.clear();
    c->ownBody_ = nullptr;
    c->body_ = nullptr;
    c->shapeDirty_ = true;
  }

  // ---- keeping the world in step with the transforms ----

  static RigidBody* bodyFor(const Collider* c) {
    // The search starts at the collider's own object and climbs, so the nearest body wins. Bodies
    // that are switched off or not yet created in Box2D are passed over, which is why sync()
    // creates bodies before it attaches colliders.
    for (const SceneObject* o = &c->Object(); o; o = o->Parent()) {
      for (const auto& comp : o->Components()) {
        auto* rb = dynamic_cast<RigidBody*>(comp.get());
        if (rb && decltype(bodies)::Contains(rb) && rb->body_) return rb;
      }
    }
    return nullptr;
  }

  static b2BodyType typeOf(BodyType t) {
    switch (t) {
      case BodyType::Dynamic: return b2_dynamicBody;
      case BodyType::Kinematic: return b2_kinematicBody;
      case BodyType::Static: return b2_staticBody;
    }
    return b2_dynamicBody;
  }

  void createBody(RigidBody* rb) {
    b2BodyDef def;
    def.type = typeOf(rb->bodyType);
    Vec3 p = rb->transform().Position();
    def.position = {p.x, p.y};
    def.angle = rb->transform().Rotation() * Deg2Rad;
    def.userData.pointer = rb->Key();
    rb->body_ = world->CreateBody(&def);
    // Records the pose the transform and the body last agreed on; sync() takes any later
    // difference from it as a move made by other code.
    rb->written_ = p.xy();
    rb->writtenAngle_ = rb->transform().Rotation();
    rb->apply();
    // Velocities set before the body existed were held back and take effect now. They are cleared
    // so that a body created later does not start with them again.
    rb->body_->SetLinearVelocity(toB2(rb->pendingVelocity_));
    rb->body_->SetAngularVelocity(rb->pendingAngular_ * Deg2Rad);
    applyMass(rb);
    rb->pendingVelocity_ = {};
    rb->pendingAngular_ = 0;
  }

  // Dynamic bodies weigh `mass` whatever their shapes (Box2D would weigh them by density and
  // area, and a body without shapes would weigh nothing and ignore every force).
  static void applyMass(RigidBody* rb) {
    b2Body* b = rb ? rb->body_ : nullptr;
    if (!b || b->GetType() != b2_dynamicBody) return;
    // Weighs the shapes afresh first, so the inertia scaled below belongs to the current fixtures
    // and not to an earlier override.
    b->ResetMassData();
    if (rb->useAutoMass && b->GetMass() > 0) return;
    b2MassData md;
    b->GetMassData(&md);
    const float m = rb->mass > 0 ? rb->mass : 1.0f;
    // Inertia is scaled along with the mass: shapes weighing 2 with inertia 0.5, set to mass 6,
    // get 0.5 * 6 / 2 = 1.5. Without a measured mass it is a tenth of the mass. A mass of zero or
    // less counts as 1.
    md.I = md.mass > 0 ? md.I * m / md.mass : m * 0.1f;
    md.mass = m;
    b->SetMassData(&md);
  }

  // Moving a static body does not wake what rests on it, so a sleeping box would hang in the air
  // when its floor is moved away.
  static void wakeTouching(b2Body* body) {
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
  }

  // Replaces the collider's fixtures. The body must be the one that holds the old ones; sync()
  // ensures this by detaching a collider whenever its body changes. rel takes the collider's local
  // space to the body's, scale included.
  void rebuild(Collider* c, b2Body* body, const Affine2& rel) {
    for (b2Fixture* f : c->fixtures_) body->DestroyFixture(f);
    c->fixtures_.clear();
    c->built_ = rel;
    c->shapeDirty_ = false;

    thread_local std::vector<std::vector<Vec2>> polys;
    thread_local std::vector<Collider::Circle> circles;
    polys.clear();
    circles.clear();
    c->LocalShapes(polys, circles);

    b2FixtureDef def;
    def.density = c->density;
    def.friction = c->friction;
    def.restitution = c->bounciness;
    def.isSensor = c->isTrigger;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(c);

    const float det = rel.a * rel.d - rel.b * rel.c;
    for (auto& poly : polys) {
      if (poly.size() < 3 || poly.size() > b2_maxPolygonVertices) continue;
      b2Vec2 pts[b2_maxPolygonVertices];
      const int n = static_cast<int>(poly.size());
      // A mirroring scale (negative determinant) turns the winding round, so the points are stored
      // backwards: four points land in slots 3, 2, 1, 0. Otherwise the signed area below would be
      // negative and the shape would be skipped.
      for (int i = 0; i < n; ++i) pts[det < 0 ? n - 1 - i : i] = toB2(rel.Apply(poly[i]));
      // Box2D refuses slivers: skip shapes collapsed by a tiny scale.
      float area = 0, minEdge = kFarAway;
      for (int i = 0; i < n; ++i) {
        const b2Vec2& p = pts[i];
        const b2Vec2& q = pts[(i + 1) % n];
        // The cross products add up to twice the area, positive for counter-clockwise points;
        // hence the half in the test.
        area += p.x * q.y - q.x * p.y;
        minEdge = std::min(minEdge, b2Distance(p, q));
      }
      if (area * 0.5f < b2_linearSlop * b2_linearSlop || minEdge < b2_linearSlop) continue;
      b2PolygonShape shape;
      shape.Set(pts, n);
      def.shape = &shape;
      c->fixtures_.push_back(body->CreateFixture(&def));
    }
    const float sx = std::sqrt(rel.a * rel.a + rel.b * rel.b);
    const float sy = std::sqrt(rel.c * rel.c + rel.d * rel.d);
    for (const auto& circle : circles) {
      // Box2D has no ellipses, so the larger scale decides: radius 0.5 under a scale of 2 by 3
      // becomes 1.5.
      float r = circle.radius * std::max(sx, sy);
      if (r < b2_linearSlop) continue;
      b2CircleShape shape;
      shape.m_p = toB2(rel.Apply(circle.center));
      shape.m_radius = r;
      def.shape = &shape;
      // CreateFixture copies the shape, so the local one may go out of scope.
      c->fixtures_.push_back(body->CreateFixture(&def));
    }
  }

  // Brings the Box2D world up to date with the scene: bodies first, then which body each collider
  // rides on, then the fixtures. Each stage relies on the one before. It returns at once when no
  // transform or registration has changed, so queries can call it freely.
  void sync(bool force = false) {
    if (!force && !dirty && !attachDirty && syncedAt == Transform::ChangeCount()) return;
    // Box2D's world is locked during a step and refuses new or destroyed bodies and fixtures. The
    // dirty flags stay set, so the work is done by the next call.
    if (stepping) return;

    for (RigidBody* rb : bodies) {
      if (!rb->body_) {
        createBody(rb);
        attachDirty = true;
        continue;
      }
      Transform& t = rb->transform();
      Vec2 p = t.Position().xy();
      float angle = t.Rotation();
      // Compared with the last agreed pose, not with the body's current one, so only a transform
      // changed from outside teleports the body. Otherwise the simulation keeps control.
      if (!near(p.x, rb->written_.x) || !near(p.y, rb->written_.y) || !near(angle, rb->writtenAngle_)) {
        rb->body_->SetTransform(toB2(p), angle * Deg2Rad);
        rb->body_->SetAwake(true);
        rb->written_ = p;
        rb->writtenAngle_ = angle;
      }
    }

    if (attachDirty) {
      for (Collider* c : colliders) {
        RigidBody* want = bodyFor(c);
        // The second condition catches colliders that have no body of either kind yet, such as
        // newly enabled ones.
        if (want != c->body_ || (!want && !c->ownBody_)) {
          detach(c);
          c->body_ = want;
        }
      }
      attachDirty = false;
    }

    for (Collider* c : colliders) {
      b2Body* body = nullptr;
      Affine2 world2 = c->transform().LocalToWorld();
      if (c->body_) {
        body = c->body_->body_;
      } else {
        Vec3 p = c->transform().Position();
        float angle = c->transform().Rotation() * Deg2Rad;
        if (!c->ownBody_) {
          b2BodyDef def;
          def.type = b2_staticBody;
          def.position = {p.x, p.y};
          def.angle = angle;
          c->ownBody_ = world->CreateBody(&def);
          c->shapeDirty_ = true;
        } else {
          const b2Transform& bt = c->ownBody_->GetTransform();
          if (!near(bt.p.x, p.x) || !near(bt.p.y, p.y) || !near(c->ownBody_->GetAngle(), angle)) {
            c->ownBody_->SetTransform({p.x, p.y}, angle);
            wakeTouching(c->ownBody_);
          }
        }
        body = c->ownBody_;
      }
      // Placement relative to the body: with the body at (10, 0) and the collider at (12, 0), both
      // unrotated and unscaled, it is a shift by (2, 0). It stays the same while both move
      // together, so fixtures are rebuilt only when the collider shifts, turns or scales against
      // its body.
      Affine2 rel = poseOf(body).Inverse() * world2;
      if (c->shapeDirty_ || !near(rel, c->built_)) {
        rebuild(c, body, rel);
        // New fixtures change what Box2D thinks the body weighs. For a collider on its own static
        // body the pointer is null and nothing happens.
        applyMass(c->body_);
        if (body->GetType() != b2_staticBody) body->SetAwake(true);
      }
    }
    dirty = false;
    syncedAt = Transform::ChangeCount();
  }

  // Copies awake, non-static bodies to their transforms after a step, leaving z alone. Rotation is
  // left alone too when the body may not turn.
  void writeBack() {
    const bool wasSynced = syncedAt == Transform::ChangeCount();
    for (RigidBody* rb : bodies) {
      b2Body* b = rb->body_;
      if (!b || b->GetType() == b2_staticBody || !b->IsAwake()) continue;
      Transform& t = rb->transform();
      b2Vec2 p = b->GetPosition();
      t.SetPosition({p.x, p.y, t.Position().z});
      if (!rb->fixedRotation) t.SetRotation(b->GetAngle() * Rad2Deg);
      // Read back from the transform, so any rounding on the way in is included and the next
      // sync() does not see a move.
      rb->written_ = t.Position().xy();
      rb->writtenAngle_ = t.Rotation();
    }
    // Bodies carry their colliders: nothing else needs bringing in step.
    if (wasSynced) syncedAt = Transform::ChangeCount();
  }

  // Forgets every registration and starts an empty world with default gravity. Pointers are only
  // cleared, since replacing the world frees the bodies and fixtures. The raised generation keeps
  // components enabled before the reset from destroying them again when they are switched off
  // later.
  void reset() {
    for (Collider* c : colliders) {
      c->fixtures_.clear();
      c->ownBody_ = nullptr;
      c->body_ = nullptr;
    }
    for (RigidBody* rb : bodies) rb->body_ = nullptr;
    colliders.Clear();
    ++colliderChanges;
    bodies.Clear();
    pairs.clear();
    events.clear();
    beforeStep.Clear();
    ++generation;
    gravity = kDefaultGravity;
    makeWorld();
    dirty = attachDirty = true;
  }

  // ---- queries ----

  void overlapPoint(Vec2 p, std::vector<Collider*>& out, bool triggers, bool sorted = true) {
    sync();
    out.clear();
    struct Query : b2QueryCallback {
      b2Vec2 point;
      bool triggers = true;
      std::uint32_t stamp = 0;
      std::vector<Collider*>* out = nullptr;
      bool ReportFixture(b2Fixture* f) override {
        if (!triggers && f->IsSensor()) return true;
        if (!f->TestPoint(point)) return true;
        Collider* c = colliderOf(f);
        // Each query takes a new stamp and marks the colliders it has found, so a polygon made of
        // several fixtures is listed once and no marks need clearing.
        if (!c || c->stamp_ == stamp) return true;
        c->stamp_ = stamp;
        out->push_back(c);
        return true;
      }
    } query;
    query.point = toB2(p);
    query.triggers = triggers;
    query.stamp = ++stamp;
    query.out = &out;
    b2AABB box;
    // The tiny box only picks candidates from the broad phase; TestPoint above makes the exact
    // decision.
    box.lowerBound = {p.x - 1e-4f, p.y - 1e-4f};
    box.upperBound = {p.x + 1e-4f, p.y + 1e-4f};
    world->QueryAABB(&query, box);
    if (sorted && out.size() > 1)
      std::sort(out.begin(), out.end(), [](const Collider* x, const Collider* y) { return x->sequence_ < y->sequence_; });
  }

  // Colliders that contain the origin come first, at distance 0 and with a zero normal, followed
  // by the others from near to far. A zero direction or a length of 0 leaves just the first group.
  std::vector<RayHit> castRay(Vec2 origin, Vec2 direction, float distance, bool triggers) {
    std::vector<Collider*> inside;
    overlapPoint(origin, inside, triggers);
    std::vector<RayHit> hits;
    const std::uint32_t mark = ++stamp;
    for (Collider* c : inside) {
      // Marks these for the cast to skip; otherwise a concave collider around the origin could be
      // reported again through another of its triangles.
      c->stamp_ = mark;
      hits.push_back({c, origin, {}, 0, 0});
    }
    Vec2 dir = direction.Normalized();
    float length = std::isfinite(distance) ? std::max(0.0f, distance) : kFarAway;
    if ((dir.x != 0 || dir.y != 0) && length > 0) {
      struct Cast : b2RayCastCallback {
        bool triggers = true;
        std::uint32_t mark = 0;
        std::vector<RayHit>* hits = nullptr;
        std::vector<RayHit> found;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
          if (!triggers && f->IsSensor()) return -1;
          Collider* c = colliderOf(f);
          if (!c || c->stamp_ == mark) return -1;  // holds the origin: already a hit at 0
          found.push_back({c, fromB2(point), fromB2(normal), 0, fraction});
          return 1;  // keep going: every hit is wanted
        }
      } cast;
      cast.triggers = triggers;
      cast.mark = mark;
      b2Vec2 a = toB2(origin);
      b2Vec2 b = toB2(origin + dir * length);
      world->RayCast(&cast, a, b);
      // Box2D reports in no particular order and once per fixture: keep each collider's nearest.
      std::sort(cast.found.begin(), cast.found.end(), [](const RayHit& x, const RayHit& y) {
        return x.fraction != y.fraction ? x.fraction < y.fraction : x.collider->sequence_ < y.collider->sequence_;
      });
      const std::uint32_t seen = ++stamp;
      // The list is sorted by fraction, so the first entry of a collider is its nearest. A
      // fraction of 0.25 on a ray of length 20 gives distance 5.
      for (auto& h : cast.found) {
        if (h.collider->stamp_ == seen) continue;
        h.collider->stamp_ = seen;
        h.distance = h.fraction * length;
        hits.push_back(h);
      }
    }
    return hits;
  }

  // ---- contacts ----

  static void deliver(Collider* self, const std::function<void(PhysicsListener&)>& fn) {
    Handle<Collider> guard(self);
    std::vector<SceneObject*> objects{&self->Object()};
    if (RigidBody* rb = self->body_; rb && &rb->Object() != &self->Object()) objects.push_back(&rb->Object());
    for (SceneObject* o : objects) {
      // Listeners are collected as handles before any is called, because a callback may add or
      // remove components and upset a walk over the live list. Ones destroyed or disabled
      // meanwhile are passed over, and delivery ends if the collider itself goes.
      std::vector<Handle<Component>> targets;
      for (const auto& comp : o->Components())
        if (dynamic_cast<PhysicsListener*>(comp.get())) targets.emplace_back(comp.get());
      for (auto& h : targets) {
        if (!guard) return;
        Component* comp = h.Get();
        if (!comp || !comp->IsActiveAndEnabled()) continue;
        fn(*dynamic_cast<PhysicsListener*>(comp));
      }
    }
  }

  static Collider* lookup(std::uint64_t key) {
    Tracked* t = Tracked::LookupKey(key);
    return t ? static_cast<Collider*>(static_cast<Component*>(t)) : nullptr;
  }

  // Tells both sides of a pair; kind is 0 for enter, 1 for stay and 2 for exit. If either collider
  // no longer exists, neither side is told. The handles are checked again before each call, since
  // a listener may destroy either one.
  void dispatchOne(const Pair& pair, bool sensor, Vec2 point, Vec2 normal, int kind) {
    Collider* a = lookup(pair.a);
    Collider* b = lookup(pair.b);
    if (!a || !b) return;
    Handle<Collider> ha(a), hb(b);
    if (sensor) {
      auto call = [kind](PhysicsListener& l, Collider& other) {
        if (kind == 0) l.OnTriggerEnter(other);
        else if (kind == 1) l.OnTriggerStay(other);
        else l.OnTriggerExit(other);
      };
      deliver(a, [&](PhysicsListener& l) { if (hb) call(l, *hb.Get()); });
      if (ha && hb) deliver(b, [&](PhysicsListener& l) { if (ha) call(l, *ha.Get()); });
      return;
    }
    auto call = [kind](PhysicsListener& l, const Collision& c) {
      if (kind == 0) l.OnCollisionEnter(c);
      else if (kind == 1) l.OnCollisionStay(c);
      else l.OnCollisionExit(c);
    };
    // Each side gets the normal that points towards itself: if a to b is (1, 0), a's listeners
    // receive (-1, 0) and b's receive (1, 0).
    Collision ca{a, b, b->AttachedRigidBody(), point, normal * -1.0f};
    deliver(a, [&](PhysicsListener& l) { if (hb) call(l, ca); });
    if (!ha || !hb) return;
    Collision cb{b, a, a->AttachedRigidBody(), point, normal};
    deliver(b, [&](PhysicsListener& l) { if (ha) call(l, cb); });
  }

  void dispatch() {
    std::vector<PendingEvent> now;
    // Callbacks may switch colliders off, which queues new exit events. Taking the list first
    // keeps this loop's vector unchanged; the new ones wait for the next step.
    now.swap(events);
    std::vector<Pair> staying;
    for (auto& [pair, state] : pairs) {
      // A pair that began in this step gets only its enter event now; its first stay follows in
      // the next step. The pairs are copied out because callbacks can erase map entries.
      if (state.fixtures > 0 && !state.fresh) staying.push_back(pair);
      state.fresh = false;
    }
    for (const auto& e : now) dispatchOne(e.pair, e.sensor, e.point, e.normal, e.enter ? 0 : 2);
    for (const auto& p : staying) {
      auto it = pairs.find(p);
      // An enter or exit callback may have ended this contact in the meantime.
      if (it == pairs.end() || it->second.fixtures <= 0) continue;
      dispatchOne(p, it->second.sensor, it->second.point, it->second.normal, 1);
    }
  }
};

namespace {

void Recorder::record(b2Contact* contact, bool begin) {
  auto& s = PhysicsAccess::Get();
  Collider* ca = colliderOf(contact->GetFixtureA());
  Collider* cb = colliderOf(contact->GetFixtureB());
  if (!ca || !cb || ca == cb) return;
  std::uint64_t ka = ca->Key();
  std::uint64_t kb = cb->Key();
  Vec2 point, normal;
  if (begin) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    normal = fromB2(wm.normal);
    if (contact->GetManifold()->pointCount > 0) point = fromB2(wm.points[0]);
  }
  if (ka > kb) {
    std::swap(ka, kb);
    normal = normal * -1.0f;
  }
  const bool sensor = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
  Pair pair{ka, kb};
  PairState& st = s.pairs[pair];
  if (begin) {
    // Only the first touching fixture pair raises an enter and only the last to part raises an
    // exit. A polygon landing on a floor with two triangles counts 1, 2 and later 1, 0, giving one
    // event each way. Stay and exit events reuse the point and normal of that first touch.
    if (st.fixtures++ == 0) {
      st.sensor = sensor;
      st.fresh = true;
      st.point = point;
      st.normal = normal;
      s.events.push_back({true, pair, sensor, point, normal});
    }
  } else if (--st.fixtures <= 0) {
    s.events.push_back({false, pair, st.sensor, st.point, st.normal});
    s.pairs.erase(pair);
  }
}

}  // namespace
}  // namespace detail

using detail::PhysicsAccess;

// ---- Physics ----

void Physics::SetGravity(Vec2 gravity) {
  auto& s = PhysicsAccess::Get();
  s.gravity = gravity;
  s.world->SetGravity({gravity.x, gravity.y});
}
Vec2 Physics::Gravity() { return PhysicsAccess::Get().gravity; }

Event<>& Physics::BeforeStep() { return PhysicsAccess::Get().beforeStep; }

void Physics::SyncTransforms() { PhysicsAccess::Get().sync(); }

// Handlers of beforeStep run before the sync, so what they move counts in this step. Listeners run
// last, when transforms hold the new poses and the world is unlocked. With zero seconds nothing is
// simulated, but queued events still go out.
void Physics::Step(float seconds) {
  auto& s = PhysicsAccess::Get();
  s.beforeStep.Raise();
  s.sync();
  if (seconds > 0) {
    s.stepping = true;
    s.world->Step(seconds, 8, 3);
    s.stepping = false;
  }
  s.writeBack();
  s.dispatch();
}

std::vector<RayHit> Physics::CastRayAll(Vec2 origin, Vec2 direction, float distance, bool includeTriggers) {
  return PhysicsAccess::Get().castRay(origin, direction, distance, includeTriggers);
}

std::optional<RayHit> Physics::CastRay(Vec2 origin, Vec2 direction, float distance, bool includeTriggers) {
  auto hits = CastRayAll(origin, direction, distance, includeTriggers);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<Collider*> Physics::OverlapPointAll(Vec2 point, bool includeTriggers) {
  std::vector<Collider*> out;
  PhysicsAccess::Get().overlapPoint(point, out, includeTriggers);
  return out;
}
void Physics::OverlapPointAll(Vec2 point, std::vector<Collider*>& out, bool includeTriggers, bool sorted) {
  PhysicsAccess::Get().overlapPoint(point, out, includeTriggers, sorted);
}
Collider* Physics::OverlapPoint(Vec2 point, bool includeTriggers) {
  // The buffer is kept between calls to save allocating. The results are sorted, so the collider
  // with the lowest sequence number wins.
  thread_local std::vector<Collider*> out;
  PhysicsAccess::Get().overlapPoint(point, out, includeTriggers);
  return out.empty() ? nullptr : out.front();
}

int Physics::ColliderCount() { return static_cast<int>(PhysicsAccess::Get().colliders.size()); }
const std::vector<Collider*>& Physics::Colliders() { return PhysicsAccess::Get().colliders.Items(); }
std::uint64_t Physics::ColliderChanges() { return PhysicsAccess::Get().colliderChanges; }
int Physics::BodyCount() { return PhysicsAccess::Get().world->GetBodyCount(); }
b2World* Physics::NativeWorld() {
  auto& s = PhysicsAccess::Get();
  s.sync();
  return s.world.get();
}

void Physics::Reset() { PhysicsAccess::Get().reset(); }

// ---- Collider ----

void Collider::OnCreate() {}
void Collider::OnEnabled() { PhysicsAccess::Get().addCollider(this); }
void Collider::OnDisabled() { PhysicsAccess::Get().removeCollider(this); }

RigidBody* Collider::AttachedRigidBody() const {
  PhysicsAccess::Get().sync();
  return body_;
}

bool Collider::OverlapPoint(Vec2 p) const {
  PhysicsAccess::Get().sync();
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint({p.x, p.y})) return true;
  return false;
}

Rect Collider::Bounds() const {
  PhysicsAccess::Get().sync();
  bool any = false;
  b2AABB all;
  for (b2Fixture* f : fixtures_) {
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
      b2AABB box;
      f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), i);
      if (f->GetType() == b2Shape::e_polygon) {  // without Box2D's skin around polygons
        // Box2D widens a polygon's box by its skin on every side; taking it off gives the true
        // outline. Circles have no such margin.
        box.lowerBound += b2Vec2(b2_polygonRadius, b2_polygonRadius);
        box.upperBound -= b2Vec2(b2_polygonRadius, b2_polygonRadius);
      }
      if (any) {
        all.Combine(box);
      } else {
        all = box;
        any = true;
      }
    }
  }
  if (!any) return {};
  return {all.lowerBound.x, all.lowerBound.y, all.upperBound.x - all.lowerBound.x, all.upperBound.y - all.lowerBound.y};
}

// Answers from the recorded contacts without syncing, so a transform moved since the last step
// does not count yet.
bool Collider::IsTouching(const Collider& other) const {
  auto& s = PhysicsAccess::Get();
  std::uint64_t a = Key(), b = other.Key();
  if (a > b) std::swap(a, b);
  auto it = s.pairs.find({a, b});
  return it != s.pairs.end() && it->second.fixtures > 0;
}

// ---- RigidBody ----

void RigidBody::OnEnabled() { PhysicsAccess::Get().addBody(this); }
void RigidBody::OnDisabled() { PhysicsAccess::Get().removeBody(this); }

// Box2D weighs the body again when its type or fixed rotation is set, so applyMass() has to
// follow, as it does in createBody() and SetBodyType().
void RigidBody::apply() {
  if (!body_) return;
  body_->SetType(PhysicsAccess::typeOf(bodyType));
  body_->SetGravityScale(gravityScale);
  body_->SetLinearDamping(linearDrag);
  body_->SetAngularDamping(angularDrag);
  body_->SetFixedRotation(fixedRotation);
  body_->SetBullet(continuous);
}

Vec2 RigidBody::Velocity() const {
  if (!body_) return pendingVelocity_;
  b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}
void RigidBody::SetVelocity(Vec2 v) {
  if (!body_) {
    pendingVelocity_ = v;
    return;
  }
  body_->SetLinearVelocity({v.x, v.y});
  if (v.x != 0 || v.y != 0) body_->SetAwake(true);
}
float RigidBody::AngularVelocity() const { return body_ ? body_->GetAngularVelocity() * Rad2Deg : pendingAngular_; }
void RigidBody::SetAngularVelocity(float d) {
  if (!body_) {
    pendingAngular_ = d;
    return;
  }
  body_->SetAngularVelocity(d * Deg2Rad);
}
void RigidBody::AddForce(Vec2 f, ForceMode mode) {
  // Syncing first creates the body, so a force given right after enabling is not lost. While the
  // component is disabled there is no body and the call does nothing.
  PhysicsAccess::Get().sync();
  if (!body_) return;
  if (mode == ForceMode::Impulse) {
    body_->ApplyLinearImpulseToCenter({f.x, f.y}, true);
  } else {
    body_->ApplyForceToCenter({f.x, f.y}, true);
  }
}
void RigidBody::AddTorque(float torque, ForceMode mode) {
  PhysicsAccess::Get().sync();
  if (!body_) return;
  if (mode == ForceMode::Impulse) {
    body_->ApplyAngularImpulse(torque, true);
  } else {
    body_->ApplyTorque(torque, true);
  }
}
// The value is stored in any case but reaches Box2D only for an existing dynamic body, and not
// while automatic mass applies.
void RigidBody::SetMass(float value) {
  mass = value;
  PhysicsAccess::applyMass(this);
}

void RigidBody::SetBodyType(BodyType type) {
  bodyType = type;
  apply();
  PhysicsAccess::applyMass(this);
  PhysicsAccess::Get().attachDirty = true;
}
void RigidBody::SetGravityScale(float scale) {
  gravityScale = scale;
  if (body_) body_->SetGravityScale(scale);
}
// Syncs so that newly added or changed shapes are weighed in; 0 without a body.
float RigidBody::Mass() const {
  PhysicsAccess::Get().sync();
  return body_ ? body_->GetMass() : 0.0f;
}
bool RigidBody::IsAwake() const { return body_ && body_->IsAwake(); }
void RigidBody::WakeUp() {
  if (body_) body_->SetAwake(true);
}
Vec2 RigidBody::Position() const {
  if (!body_) return transform().Position().xy();
  b2Vec2 p = body_->GetPosition();
  return {p.x, p.y};
}

}  // namespace Engine
