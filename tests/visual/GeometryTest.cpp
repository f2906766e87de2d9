/*
 * Checks the geometry helpers, transform extensions and standalone routines against small
 * hand-worked cases. Pure calculations run without an engine; tests that create scene objects
 * first build a PlayHarness, which resets the engine and steps its frames. Error cases compare the
 * exact exception text.
 */
#include <gtest/gtest.h>

#include "ThrownMessage.h"

#include <stdexcept>

#include "PlayHarness.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Loop.h"
#include "engine/time/Clock.h"
#include "visual/Geometry.h"
#include "visual/StandaloneRoutineHelper.h"
#include "visual/TransformExtension.h"

using namespace Engine;
using namespace KivUtils::Visual;

namespace {

using Engine::Testing::ThrownMessage;

TEST(Geometry, TimeCalculatorAnglesAndMidpoints) {
  // 4 units in 0.5 s is 8 units per second, so a distance of 2 takes 0.25 s, whether given as a
  // number or as two points.
  TimeCalculator calc(Vec3{0, 0, 0}, Vec3{4, 0, 0}, 0.5f);
  EXPECT_FLOAT_EQ(calc.calcTime(2), 0.25f);
  EXPECT_FLOAT_EQ(calc.calcTime({1, 1, 0}, {1, 3, 0}), 0.25f);
  EXPECT_EQ(ThrownMessage([] { TimeCalculator(0, 1); }), "Distance and/or time cannot be 0");
  // Equal points give a distance of 0, which is refused like the plain 0 above.
  EXPECT_EQ(ThrownMessage([] { TimeCalculator(Vec3{1, 1, 0}, Vec3{1, 1, 0}, 2); }), "Distance and/or time cannot be 0");
  struct Case {
    float in, out;
  };
  // Angles wrap into the range from 0 up to but not including 360: -30 becomes 330, whole turns
  // become 0, and 359.5 stays.
  for (auto c : {Case{-30, 330}, Case{720, 0}, Case{360, 0}, Case{359.5f, 359.5f}, Case{-720, 0}})
    EXPECT_FLOAT_EQ(Geom::normalRotation(c.in), c.out) << c.in;
  EXPECT_EQ(Geom::getMidPont({0, 2, 4}, {2, 4, 0}), Vec3(1, 3, 2));
}

TEST(Geometry, LaunchNeedsARigidBodyAndADirection) {
  Testing::PlayHarness play;
  // Matches the harness's default frame step, so physics keeps pace with the frames run below.
  Loop::SetFixedPhysicsStep(1.0 / 60.0);
  auto* bare = World::Create("bare");
  EXPECT_EQ(ThrownMessage([&] { Geom::launchObj(bare, {}, {1, 0, 0}, 10); }), "You can only launch an object with rigidbody2D!");
  auto* still = World::Create("still");
  // Without gravity, any velocity can come only from the launch.
  still->Add<RigidBody>()->gravityScale = 0;
  // Start and target coincide, so there is no direction to launch along and the body must stay at
  // rest.
  Geom::launchObj(still, {2, 2, 0}, {2, 2, 0}, 10);
  auto* thrownObj = World::Create("thrown");
  thrownObj->Add<RigidBody>()->gravityScale = 0;
  Geom::launchObj(thrownObj, {0, 0, 0}, {0, 5, 0}, 10);
  play.RunFrames(3);
  EXPECT_EQ(still->Get<RigidBody>()->Velocity(), Vec2(0, 0));
  EXPECT_GT(thrownObj->Get<RigidBody>()->Velocity().y, 0);
  EXPECT_FLOAT_EQ(thrownObj->Get<RigidBody>()->Velocity().x, 0);
}

TEST(TransformExtension, TurnsAndPlaces) {
  Testing::PlayHarness play;
  auto* parent = World::Create("parent");
  parent->transform.SetLocalRotation(30);
  auto* o = World::Create("arrow", parent);
  World::Create("a", o);
  World::Create("b", o);
  TransformExtension::LookAt2D(o->transform, Vec3{0, 5, 0});
  EXPECT_NEAR(TransformExtension::get2DRotation(o->transform), 90, 1e-4);
  // The world angle is 90 and the parent is already turned by 30, which leaves 60 for the local
  // angle.
  EXPECT_NEAR(o->transform.LocalRotation(), 60, 1e-4);
  // Straight down is reported as 270, not -90.
  EXPECT_NEAR(TransformExtension::GetLookRotaion2D(o->transform, Vec3{0, -5, 0}).z, 270, 1e-3);
  TransformExtension::setX(o->transform, 3);
  TransformExtension::setY(o->transform, -2);
  // With the parent turned by 30 degrees, writing 3 to the local x would not put the world x at 3.
  EXPECT_NEAR(o->transform.Position().x, 3, 1e-4);
  EXPECT_NEAR(o->transform.Position().y, -2, 1e-4);
  auto kids = TransformExtension::GetChildrenAsSceneObjects(o->transform);
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(kids[1]->Name(), "b");
  auto* sr = o->Add<SpriteRenderer>();
  auto* hidden = World::Create("hidden", kids[0]);
  auto* hsr = hidden->Add<SpriteRenderer>();
  // The renderer is on an inactive grandchild, so the colouring has to go deeper than direct
  // children and include inactive objects.
  hidden->SetActive(false);
  SpriteRendererExtension::SetColorWithChildren(*sr, Color(1, 0, 0, 1));
  EXPECT_EQ(hsr->color, Color(1, 0, 0, 1));
}

TEST(StandaloneRoutineHelper, StepsEveryFrameAndRemovesItsHost) {
  Testing::PlayHarness play;
  std::vector<std::uint64_t> frames;
  // The vector is a parameter because a coroutine keeps its parameters in its own frame, whereas
  // captures stay in the lambda object. Being a reference, it must still outlive the routine.
  auto job = [](std::vector<std::uint64_t>& out) -> Routine {
    out.push_back(Clock::FrameCount());
    co_await GameSeconds{5};  // only ends the step
    out.push_back(Clock::FrameCount());
    co_await GameSeconds{5};
    out.push_back(Clock::FrameCount());
  };
  StandaloneRoutineHelper::StartRoutine(job(frames), "CURL_MONITOR", StandaloneRoutineHelper::DestroyMode::DELAYED, false);
  const std::uint64_t start = Clock::FrameCount();
  EXPECT_NE(World::Find("CURL_MONITOR"), nullptr);
  play.RunFrames(3);
  // A real 5 s wait would take 300 frames at 1/60 s; consecutive counts show that each await lasts
  // a single frame.
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{start, start + 1, start + 2}));
  EXPECT_EQ(World::Find("CURL_MONITOR"), nullptr);

  auto failing = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("lost the server");
  };
  StandaloneRoutineHelper::StartRoutine(failing(), "API_VERSION_CHECK", StandaloneRoutineHelper::DestroyMode::DELAYED,
                                        false);
  // The first frames take the routine past its await to the throw. The exception ends up in the
  // log instead of reaching the test, and the host is still removed.
  play.RunFrames(2);
  EXPECT_EQ(World::Find("API_VERSION_CHECK"), nullptr);
  EXPECT_TRUE(play.Log().Contains("lost the server"));

  StandaloneRoutineHelper::StartRoutine(failing(), "KEEP", StandaloneRoutineHelper::DestroyMode::NONE, false);
  play.RunFrames(2);
  // With NONE the host stays even though its routine failed.
  EXPECT_NE(World::Find("KEEP"), nullptr);
}

}  // namespace
