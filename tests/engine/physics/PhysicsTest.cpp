/*
 * Checks ray casts, point queries, collider shapes, contact callbacks and body movement. The query
 * tests place colliders and ask at once, without running a step, so they also rely on queries
 * seeing the current transforms. The simulation tests set the frame time equal to the physics step
 * and let the harness run frames, then compare logs and positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayHarness.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Loop.h"

using namespace Engine;

namespace {

// A frame as long as one physics step keeps frame counts and step counts together, so the tests
// can reason in steps.
Testing::PlayHarness::Options oneStepPerFrame() {
  Testing::PlayHarness::Options o;
  o.step = 1.0 / 50.0;  // the physics step
  return o;
}

template <typename C = BoxCollider>
C* make(const std::string& name, Vec2 at, Vec2 size = {1, 1}) {
  auto* o = World::Create(name);
  o->transform.SetPosition(at);
  auto* c = o->Add<C>();
  // Only a box has this size; for other collider types the argument is ignored and the caller sets
  // the shape afterwards.
  if constexpr (std::is_same_v<C, BoxCollider>) c->size = size;
  return c;
}

std::vector<std::string> names(const std::vector<RayHit>& hits) {
  std::vector<std::string> out;
  // Cuts the six-decimal text to four characters without rounding: 1.500000 becomes 1.50.
  // Distances of 10 or more would keep just one decimal.
  for (const auto& h : hits) out.push_back(h.collider->Name() + "@" + std::to_string(h.distance).substr(0, 4));
  return out;
}

TEST(Physics, CastRayAllReturnsEveryHitNearestFirst) {
  Testing::PlayHarness h;
  make("far", {8, 0});
  make("start", {0, 0});
  make("mid", {5, 0});
  make("near", {2, 0})->isTrigger = true;
  make("off", {5, 3});
  struct Case {
    float distance;
    bool triggers;
    std::vector<std::string> hits;
  };
  // The boxes are one unit wide, so the one centred at x = 2 is hit at 1.5 and the one at 8 at
  // 7.5, which is beyond a limit of 6. The ray starts inside "start", which counts as a hit at
  // distance 0. "off" covers y from 2.5 to 3.5 and is missed.
  const Case cases[] = {
      {Physics::kInfinity, true, {"start@0.00", "near@1.50", "mid@4.50", "far@7.50"}},
      {6, true, {"start@0.00", "near@1.50", "mid@4.50"}},
      {Physics::kInfinity, false, {"start@0.00", "mid@4.50", "far@7.50"}},
  };
  for (const auto& c : cases) EXPECT_EQ(names(Physics::CastRayAll({0, 0}, {1, 0}, c.distance, c.triggers)), c.hits);
  // The direction has length 2 on purpose of no unit requirement here; the ray meets the left face
  // at x = -0.5, whose normal points back to the left.
  auto first = Physics::CastRay({-3, 0}, {2, 0});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->collider->Name(), "start");
  EXPECT_FLOAT_EQ(first->normal.x, -1);
}

TEST(Physics, EmptySceneRaysAndPointsFindNothing) {
  Testing::PlayHarness h;
  EXPECT_TRUE(Physics::CastRayAll({0, 0}, {0, 1}).empty());
  EXPECT_FALSE(Physics::CastRay({0, 0}, {0, 0}));
  EXPECT_TRUE(Physics::OverlapPointAll({1, 1}).empty());
  EXPECT_EQ(Physics::OverlapPoint({1, 1}), nullptr);
}

TEST(Physics, CollidersFollowTheirTransformsWithoutAStep) {
  Testing::PlayHarness h;
  auto* a = make("a", {0, 0});
  auto* b = make<CircleCollider>("b", {0.5f, 0});
  b->radius = 0.5f;
  // The box covers x from -0.5 to 0.5 and the circle from 0 to 1, so 0.2 lies in both.
  EXPECT_EQ(Physics::OverlapPointAll({0.2f, 0}), (std::vector<Collider*>{a, b}));
  a->transform().SetPosition({3, 0});
  // Four units wide around x = 3, the box now reaches from 1 to 5, which takes in 4.9 but no
  // longer 0.2.
  a->transform().SetLocalScale({4, 1, 1});
  EXPECT_EQ(Physics::OverlapPointAll({0.2f, 0}), (std::vector<Collider*>{b}));
  EXPECT_EQ(Physics::OverlapPoint({4.9f, 0}), a);
  a->transform().SetLocalScale({0, 0, 1});  // collapsed: no shape at all
  EXPECT_EQ(Physics::OverlapPoint({3, 0}), nullptr);
  b->Object().SetActive(false);
  EXPECT_EQ(Physics::OverlapPoint({0.5f, 0}), nullptr);
  b->Object().SetActive(true);
  EXPECT_EQ(Physics::OverlapPoint({0.5f, 0}), b);
}

TEST(Physics, ShapesFromSpriteBoundsAndConcaveOutlines) {
  Testing::PlayHarness h;
  auto* o = World::Create("sprite");
  auto* sr = o->Add<SpriteRenderer>();
  // 200 × 100 pixels at 100 per unit give 2 × 1 units. The pivot is at the middle of the bottom
  // edge, so the box runs from -1 to 1 in x and from 0 to 1 in y, although no size was set on it.
  sr->sprite = Sprite::Create(nullptr, {0, 0, 200, 100}, {0.5f, 0}, 100);
  auto* box = o->Add<BoxCollider>();
  Rect r = box->Bounds();
  EXPECT_NEAR(r.x, -1, 1e-4);
  EXPECT_NEAR(r.y, 0, 1e-4);
  EXPECT_NEAR(r.width, 2, 1e-4);
  EXPECT_NEAR(r.height, 1, 1e-4);

  auto* l = make<PolygonCollider>("L", {10, 0});
  // Points are relative to the object at x = 10, so the world point (11.5, 1.5) is (1.5, 1.5)
  // here, in the quarter that the L leaves out.
  l->points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  l->MarkShapeChanged();
  EXPECT_TRUE(l->OverlapPoint({10.5f, 1.5f}));
  EXPECT_TRUE(l->OverlapPoint({11.5f, 0.5f}));
  EXPECT_FALSE(l->OverlapPoint({11.5f, 1.5f}));  // the notch
}

struct Probe : Component, PhysicsListener {
  std::vector<std::string> log;
  void OnTriggerEnter(Collider& o) override { log.push_back("trigger-enter " + o.Name()); }
  void OnTriggerStay(Collider& o) override {
    // Repeated stays are folded into one entry, so the expected log does not depend on how many
    // steps the overlap lasts.
    if (log.empty() || log.back() != "trigger-stay " + o.Name()) log.push_back("trigger-stay " + o.Name());
  }
  void OnTriggerExit(Collider& o) override { log.push_back("trigger-exit " + o.Name()); }
  void OnCollisionEnter(const Collision& c) override {
    log.push_back("collision-enter " + c.otherCollider->Name() + (c.normal.y > 0.5f ? " up" : ""));
  }
  void OnCollisionExit(const Collision& c) override { log.push_back("collision-exit " + c.otherCollider->Name()); }
};

TEST(Physics, TriggerAndCollisionCallbacksReachBothObjects) {
  Testing::PlayHarness h(oneStepPerFrame());
  Loop::SetFixedPhysicsStep(1.0 / 50.0);
  auto* ball = make<CircleCollider>("ball", {0, 3});
  ball->radius = 0.25f;
  ball->Add<RigidBody>();
  auto* ballProbe = ball->Add<Probe>();
  // The zone covers y from 1.25 to 1.75. The ball falls from 3 and comes to rest with its centre
  // at 0.25, so it passes right through and leaves the zone before it touches the floor, whose top
  // is at 0.
  auto* zone = make("zone", {0, 1.5f}, {2, 0.5f});
  zone->isTrigger = true;
  auto* zoneProbe = zone->Add<Probe>();
  auto* floor = make("floor", {0, -0.5f}, {10, 1});
  auto* floorProbe = floor->Add<Probe>();

  h.RunSeconds(2);
  EXPECT_NEAR(ball->transform().Position().y, 0.25f, 0.03f);  // resting on the floor
  EXPECT_EQ(ballProbe->log, (std::vector<std::string>{"trigger-enter zone", "trigger-stay zone", "trigger-exit zone",
                                                       "collision-enter floor up"}));
  EXPECT_EQ(zoneProbe->log, (std::vector<std::string>{"trigger-enter ball", "trigger-stay ball", "trigger-exit ball"}));
  // No "up" here: the normal is seen from each receiver's side, and only the ball is pushed
  // upwards.
  EXPECT_EQ(floorProbe->log, (std::vector<std::string>{"collision-enter ball"}));
  EXPECT_TRUE(ball->IsTouching(*floor));

  ball->transform().SetPosition({0, 5});  // teleport: the contact ends
  h.RunFrames(2);
  EXPECT_EQ(floorProbe->log.back(), "collision-exit ball");
}

TEST(Physics, KinematicBodiesMoveByVelocityAndForcesPushDynamicOnes) {
  Testing::PlayHarness h(oneStepPerFrame());
  Loop::SetFixedPhysicsStep(1.0 / 50.0);
  auto* k = make("kinematic", {0, 0});
  auto* rb = k->Add<RigidBody>();
  rb->bodyType = BodyType::Kinematic;
  rb->SetVelocity({2, 0});
  auto* d = make("dynamic", {0, 10});
  auto* drb = d->Add<RigidBody>();
  drb->gravityScale = 0;
  drb->AddForce({0, 50}, ForceMode::Impulse);
  int steps = 0;
  // Counting the steps that really ran lets the position check hold whether 50 frames give 49 or
  // 50 steps.
  Physics::BeforeStep().Subscribe([&] { ++steps; });
  h.RunFrames(50);
  EXPECT_GE(steps, 49);
  EXPECT_NEAR(k->transform().Position().x, 2 * steps / 50.0f, 1e-3);
  // An impulse changes velocity by impulse over mass at once, and without gravity that speed then
  // stays.
  EXPECT_NEAR(drb->Velocity().y, 50 / drb->Mass(), 1e-3);
  EXPECT_GT(d->transform().Position().y, 10 + 0.9f * 50 / drb->Mass());
}

}  // namespace
