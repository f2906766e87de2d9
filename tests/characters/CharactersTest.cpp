/*
 * Drives the playable characters and their helper components frame by frame in a small world, and
 * checks positions, velocities, rotations and log messages. The fixture sets up the screen, the
 * camera and the physics step; a test then builds its objects, injects keys, pointer presses or
 * touches, and runs frames through the harness so that the components react. Input has to be
 * injected before the frame that should see it, and results are read after that frame. World
 * points become screen points through screenOf, which holds only for the fixture's screen and
 * camera sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PlayHarness.h"
#include "ThrownMessage.h"
#include "characters/ArrowKeyMover.h"
#include "characters/FlappyChar.h"
#include "characters/RocketChar.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Loop.h"
#include "engine/time/Clock.h"
#include "game_util/LifeHUD.h"
#include "game_util/LookAtMouse.h"
#include "game_util/ObjectResetter.h"
#include "interface/GameCloseButton.h"
#include "visual/KIVCam.h"

using namespace Engine;
using namespace KivUtils::Characters;
using namespace KivUtils::GameUtil;

namespace {

// 1280 × 720 screen, orthographic size 5: 72 pixels per unit, the world origin at (640, 360).
Vec2 screenOf(Vec2 world) { return {640 + 72 * world.x, 360 + 72 * world.y}; }

// Shared ground for the character tests. The screen size and the camera's orthographic size belong
// together: a view 2 × 5 units high on 720 pixels gives the 72 pixels per unit that screenOf uses,
// so {3, 3} lands on (856, 576). Change one without the other and taps miss their targets.
class Characters : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSizeWithoutWindow(1280, 720);
    SceneObject* cam = World::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform.SetPosition({0, 0, -10});
    cam->Add<Camera>()->orthographicSize = 5;
    cam->Add<KivUtils::Visual::KIVCam>();
    // The velocity tests read a body after a single frame and expect the effect of exactly one
    // step, so frame and step must stay equally long.
    Loop::SetFixedPhysicsStep(Clock::FixedStep());  // one physics step a frame
  }
  // The collider makes the object something that presses and bodies can meet. The size is in world
  // units, and callers that need a trigger set that on the returned object's collider.
  SceneObject* box(const std::string& name, Vec2 at, Vec2 size = {1, 1}) {
    SceneObject* o = World::Create(name);
    o->transform.SetPosition({at.x, at.y, 0});
    o->Add<BoxCollider>()->size = size;
    return o;
  }
  Testing::PlayHarness h;
};

// A step that would leave the box is not made at all; several directions apply in one frame.
TEST_F(Characters, ArrowKeyMoverStepsOnlyInsideItsBox) {
  // That is 0.1 units, the distance the bounds cases below are built around.
  const float step = 6.0f / 60;  // 6 units a second, one frame
  struct Case {
    const char* what;
    std::vector<Key> keys;
    Vec2 from;
    // Optional change to the mover; nullptr leaves the common settings as they are.
    std::function<void(ArrowKeyMover&)> set;
    Vec2 to;
  };
  // The bounds are inclusive and tested on the whole step: from 9.95 a step would reach 10.05, so
  // the mover stays at 9.95, while from 9.9 it lands on 10 and is let through. Opposite directions
  // cancel out, but two keys for the same direction do not add up.
  const Case cases[] = {
      {"right arrow", {Key::RightArrow}, {0, 0}, nullptr, {step, 0}},
      {"D", {Key::D}, {0, 0}, nullptr, {step, 0}},
      {"left arrow and A together are one step", {Key::LeftArrow, Key::A}, {0, 0}, nullptr, {-step, 0}},
      {"W and the down arrow: up and down", {Key::W, Key::DownArrow}, {0, 0}, nullptr, {0, 0}},
      {"up and right at once", {Key::UpArrow, Key::D}, {0, 0}, nullptr, {step, step}},
      {"S", {Key::S}, {0, 0}, nullptr, {0, -step}},
      {"a step past maxX is refused, not shortened", {Key::RightArrow}, {9.95f, 0}, nullptr, {9.95f, 0}},
      {"a step onto maxX is made", {Key::RightArrow}, {10 - step, 0}, nullptr, {10, 0}},
      {"a step below minY is refused", {Key::DownArrow}, {0, -4.95f}, nullptr, {0, -4.95f}},
      {"nothing without canMove", {Key::RightArrow, Key::UpArrow}, {0, 0}, [](ArrowKeyMover& m) { m.canMove = false; }, {0, 0}},
      {"nothing in a direction not allowed", {Key::LeftArrow, Key::UpArrow}, {0, 0},
       [](ArrowKeyMover& m) { m.canMoveLeft = false; }, {0, step}},
  };
  for (const Case& c : cases) {
    SceneObject* o = World::Create("mover");
    o->transform.SetPosition({c.from.x, c.from.y, 0});
    auto* m = o->Add<ArrowKeyMover>();
    m->canMoveUp = m->canMoveDown = m->canMoveLeft = m->canMoveRight = true;
    m->horizontalSpeed = m->verticalSpeed = 6;
    m->minX = -10;
    m->maxX = 10;
    m->minY = -5;
    m->maxY = 5;
    // Runs after the common settings, otherwise they would switch the forbidden directions back
    // on.
    if (c.set) c.set(*m);
    h.RunFrames(1);  // started
    // The keys are down for one frame and up before the next, so a case makes at most one step per
    // direction. A second frame with the keys down would double the distance.
    for (Key k : c.keys) Input::InjectKey(k, true);
    h.RunFrames(1);
    for (Key k : c.keys) Input::InjectKey(k, false);
    h.RunFrames(1);
    EXPECT_NEAR(o->transform.Position().x, c.to.x, 1e-5f) << c.what;
    EXPECT_NEAR(o->transform.Position().y, c.to.y, 1e-5f) << c.what;
    // The mover is removed before the next case, whose keys it would otherwise answer too.
    Destroy(o);
    h.RunFrames(1);
  }
}

// On-screen arrows move while pressed; letting go of the pointer anywhere stops them.
TEST_F(Characters, ArrowKeyMoverOnScreenArrowsStopOnAnyRelease) {
  SceneObject* left = box("Left", {-6, -3}, {2, 2});
  SceneObject* right = box("Right", {6, -3}, {2, 2});
  right->SetActive(false);  // set arrows are switched on
  SceneObject* o = World::Create("mover");
  auto* m = o->Add<ArrowKeyMover>();
  m->canMoveLeft = m->canMoveRight = true;
  m->horizontalSpeed = 3;
  m->minX = -8;
  m->maxX = 8;
  m->leftArrow = left->Get<Collider>();
  m->rightArrow = right->Get<Collider>();
  h.RunFrames(1);
  // The right arrow was switched off above and nobody but the mover had reason to touch it, so
  // being active now shows that the first frame switched it on.
  EXPECT_TRUE(right->ActiveSelf());
  h.PointerDown(screenOf({6, -3}));
  h.RunFrames(1);
  EXPECT_TRUE(m->GoRight());
  h.RunSeconds(1);
  // At 3 units a second a frame moves it 0.05. The frame run before the GoRight check may count as
  // well, which makes 3.05, so the tolerance is a little more than one frame's step.
  EXPECT_NEAR(o->transform.Position().x, 3, 0.06f);
  // Slid off the arrow and let go elsewhere: the arrow got no "up", the mover stops all the same.
  h.PointerMove(screenOf({0, 3}));
  h.RunFrames(1);
  // The point {0, 3} lies over neither arrow: the right one covers x from 5 to 7 and y from -4 to
  // -2.
  h.PointerUp(screenOf({0, 3}));
  h.RunFrames(1);
  EXPECT_FALSE(m->GoRight());
  // Taken after the release was handled; one more step of 0.05 would break the exact comparison
  // below.
  const float x = o->transform.Position().x;
  h.RunSeconds(0.5);
  EXPECT_FLOAT_EQ(o->transform.Position().x, x);
}

// Presses push the flying character up, except those on the close button; it flies on at its
// speed, never turned more than 45 degrees, and stays put while dead.
TEST_F(Characters, FlappyCharFliesOnPressesButNotOnTheCloseButton) {
  SceneObject* close = box("Close", {-6, 4});
  close->Add<KivUtils::Interface::GameCloseButton>()->canExit = false;
  SceneObject* bird = World::Create("bird");
  auto* body = bird->Add<RigidBody>();
  // Without gravity, upward speed can come only from a press, and a dead bird has no reason to
  // leave the origin.
  body->gravityScale = 0;
  bird->Add<CircleCollider>()->radius = 0.3f;
  auto* f = bird->Add<FlappyChar>();
  f->forceToAdd = 60;
  h.RunFrames(2);
  EXPECT_EQ(body->bodyType, BodyType::Kinematic) << "dead at first";
  h.Tap(screenOf({3, 3}));
  h.RunFrames(2);
  EXPECT_EQ(bird->transform.Position(), Vec3(0, 0, 0)) << "a dead one does not fly";

  // Brings the bird to life: its body turns dynamic and gets its forward speed, which the next
  // checks confirm.
  f->Init();
  h.RunFrames(2);
  EXPECT_EQ(body->bodyType, BodyType::Dynamic);
  EXPECT_FLOAT_EQ(body->Velocity().x, f->speed);
  struct Case {
    const char* what;
    Vec2 at;
    bool flies;
  };
  for (const Case& c : {Case{"a press in the sky", {3, 3}, true}, Case{"a press on the close button", {-6, 4}, false},
                        Case{"a press on the bird itself", {0, 0}, true}}) {
    // Clears the upward speed left by the case before. Otherwise the push from the press in the
    // sky could still be there when the close button is tested, and would look like a flight.
    body->SetVelocity({f->speed, 0});
    h.RunFrames(1);
    h.Tap(screenOf(c.at));
    h.RunFrames(1);
    // Both outcomes are checked by the one comparison: upward speed above 0.1 must be there when
    // the case flies and absent when it does not.
    EXPECT_EQ(body->Velocity().y > 0.1f, c.flies) << c.what << ": " << body->Velocity().y;
    EXPECT_FLOAT_EQ(body->Velocity().x, f->speed) << c.what;
  }
  // Turned too far by a knock, it is set back to 45 degrees.
  bird->transform.SetRotation(80);
  h.RunFrames(1);
  EXPECT_NEAR(bird->transform.Rotation(), 45, 1e-3f);
  bird->transform.SetRotation(-70);
  h.RunFrames(1);
  const float r = bird->transform.Rotation();
  // The angle may be reported in the range 0 to 360, where -45 reads as 315; 315 − 360 gives the
  // signed value to compare.
  EXPECT_NEAR(r > 180 ? r - 360 : r, -45, 1e-3f);
}

// The jump force takes the body's own upward speed into account; a falling body is stopped first.
TEST_F(Characters, RocketCharJumpsWithWhatTheForceLeaves) {
  SceneObject* rocket = World::Create("rocket");
  auto* body = rocket->Add<RigidBody>();
  // Gravity would add its own change of speed to the step, and the formula below leaves it out.
  body->gravityScale = 0;
  body->mass = 2;
  rocket->Add<CircleCollider>()->radius = 0.3f;
  auto* r = rocket->Add<RocketChar>();
  r->jumpMaxForce = 500;
  h.RunFrames(1);
  const float step = static_cast<float>(Loop::FixedPhysicsStep());
  struct Case {
    float vy;        // before the jump
    float expected;  // after one step
  };
  // force = 500 − (vy / step) × mass; the step adds force / mass × step.
  auto after = [&](float vy) {
    // A falling body counts as standing still, so -3 gives the same result as 0.
    const float v = vy < 0 ? 0 : vy;
    const float force = 500 - (v / step) * 2;
    // With a step of 1/60, a start at 0 gives 500 / 2 / 60 = 4.167. From 2 the force is 500 − 120
    // × 2 = 260, which adds 2.167 and again ends at 4.167. From 6 it would be 500 − 360 × 2 =
    // -220; a force that is not positive is not applied, so the body keeps its 6. The jump thus
    // lifts the speed up to a fixed value and never brakes a faster body.
    return force > 0 ? v + force / 2 * step : v;
  };
  for (const Case& c : {Case{0, after(0)}, Case{-3, after(-3)}, Case{2, after(2)}, Case{6, 6}, Case{20, 20}}) {
    body->SetVelocity({0, c.vy});
    h.RunFrames(1);
    // The jump is asked for between frames, so the step of the next frame is the one that carries
    // it out.
    r->addJump();
    h.RunFrames(1);
    EXPECT_NEAR(body->Velocity().y, c.expected, 1e-3f) << "from " << c.vy;
  }
}

// Sideways on the physics step within its bounds; triggers whose names hold an excepted word are
// not reported, others and collisions are.
TEST_F(Characters, RocketCharSteersAndReports) {
  SceneObject* rocket = World::Create("rocket");
  rocket->transform.SetPosition({0, 0, 0});
  auto* body = rocket->Add<RigidBody>();
  body->gravityScale = 0;
  rocket->Add<CircleCollider>()->radius = 0.3f;
  auto* r = rocket->Add<RocketChar>();
  r->horizontalSpeed = 3;
  r->minX = -1;
  r->maxX = 1;
  h.RunFrames(1);
  Input::InjectKey(Key::D, true);
  h.RunSeconds(0.25);
  // 3 units a second for a quarter of a second; the tolerance covers one step of 0.05 more or
  // less.
  EXPECT_NEAR(rocket->transform.Position().x, 0.75f, 0.06f);
  h.RunSeconds(1);
  // Unbounded, the rocket would be near 3.75 by now. It stops at the last step that fits, so it
  // may rest up to one step short of 1, hence the lower limit of 0.9.
  EXPECT_LE(rocket->transform.Position().x, 1.0f) << "no step past maxX";
  EXPECT_GT(rocket->transform.Position().x, 0.9f);
  Input::InjectKey(Key::D, false);
  h.RunFrames(1);

  std::vector<std::string> triggered, hit;
  // The handlers write into the local vectors by reference, so these must outlive the frames run
  // below.
  r->RocketCharTriggered.Subscribe([&](RocketChar*, Collider* other) { triggered.push_back(other->Object().Name()); });
  r->RocketCharHit.Subscribe([&](RocketChar*, Collider* other, const Collision&) { hit.push_back(other->Object().Name()); });
  const Vec3 at = rocket->transform.Position();
  // Both triggers sit right on the rocket, so the name is what decides which of them is reported.
  for (const char* name : {"LeftArrow", "Coin"}) box(name, at.xy(), {0.4f, 0.4f})->Get<Collider>()->isTrigger = true;
  // The wall's top is 0.2 below the rocket's centre and the circle reaches 0.3 down, so they
  // overlap by 0.1 and collide without any movement.
  box("Wall", {at.x, at.y - 0.5f}, {3, 0.6f});
  body->WakeUp();  // a still body is asleep and meets nothing new
  h.RunFrames(2);
  // Comparing whole lists also shows that Coin was reported once and that the wall did not come in
  // as a trigger.
  EXPECT_EQ(triggered, std::vector<std::string>{"Coin"});
  EXPECT_EQ(hit, std::vector<std::string>{"Wall"});
}

// The up side points at the target; clamped turns stop at the bounds; a sleeping one keeps still.
TEST_F(Characters, LookAtMouseTurnsItsUpSideAtTheTarget) {
  SceneObject* o = World::Create("gun");
  auto* look = o->Add<LookAtMouse>();
  struct Case {
    Vec3 target;
    bool clamp;
    float z;  // rotation about z
  };
  // The expected rotation is the target's direction, counted from the x axis, minus 90. The clamp
  // works on that direction before the 90 are taken off: {0, -1} points to -90, is held at 0 and
  // gives -90, while {-1, 0.01} points to 179.43, lies within 0 to 180 and gives 89.43. A target
  // on the object itself counts as direction 0.
  for (const Case& c : {Case{{1, 0, 0}, false, -90}, Case{{0, 3, 0}, false, 0}, Case{{-2, 0, 0}, false, 90},
                        Case{{0, -1, 0}, false, -180}, Case{{1, 1, 0}, false, -45}, Case{{0, -1, 0}, true, -90},
                        Case{{-1, -1, 0}, true, -90}, Case{{-1, 0.01f, 0}, true, 89.43f}, Case{{0, 0, 0}, false, -90}}) {
    look->clamp = c.clamp;
    look->minAngle = 0;
    look->maxAngle = 180;
    look->LookAtCoord(c.target);
    // Brought to a signed angle for the comparison, so 270 becomes -90. The lower limit has half a
    // degree to spare, so that a rounding error just below -180 is not turned into almost +180.
    float z = o->transform.LocalEulerAngles().z;
    while (z > 180) z -= 360;
    while (z <= -180.5f) z += 360;
    EXPECT_NEAR(z, c.z, 0.05f) << c.target.x << ", " << c.target.y << (c.clamp ? " clamped" : "");
  }
  // A touch turns it; asleep, nothing does until it wakes.
  h.RunFrames(1);
  // The last case left the gun at -90, so an angle of 0 can only come from this touch straight
  // above it.
  Input::InjectTouch(1, TouchPhase::Began, screenOf({0, 2}));
  h.RunFrames(1);
  EXPECT_NEAR(o->transform.LocalEulerAngles().z, 0, 0.05f);
  Input::InjectTouch(1, TouchPhase::Ended, screenOf({0, 2}));
  h.RunFrames(1);
  look->Sleep(1);
  EXPECT_FALSE(look->IsSleeping()) << "asleep from the end of the frame";
  h.RunFrames(1);
  EXPECT_TRUE(look->IsSleeping());
  // A direct call is ignored during sleep as well, not just touches.
  look->LookAtCoord({1, 0, 0});
  EXPECT_NEAR(o->transform.LocalEulerAngles().z, 0, 0.05f);
  h.RunSeconds(1.1);
  EXPECT_FALSE(look->IsSleeping());
  look->Sleep(5);
  h.RunFrames(1);
  look->WakeUp();
  EXPECT_FALSE(look->IsSleeping());
  // Gives the five-second sleep, already cancelled, time to show whether it still has an effect.
  h.RunSeconds(0.5);
  EXPECT_FALSE(look->IsSleeping()) << "a woken sleep does not come back";
  look->LookAtCoord({1, 0, 0});
  EXPECT_NEAR(o->transform.LocalEulerAngles().z, -90, 0.05f);
}

// The hearts are counted when the row is awakened, so it is built dormant and filled first: the
// count reads 5 before and 3 after. Hearts go out from the last one to the first.
TEST_F(Characters, LifeHUDPutsOutAHeartPerLifeAndNeverGoesBelowZero) {
  SceneObject* row = World::CreateDormant("hearts");
  auto* hud = row->Add<LifeHUD>();
  std::vector<SpriteRenderer*> hearts;
  for (int i = 0; i < 3; ++i) {
    hearts.push_back(World::CreateDormant("heart" + std::to_string(i), row)->Add<SpriteRenderer>());
    hud->hearts.emplace_back(hearts.back());
  }
  EXPECT_EQ(hud->CurrentLifes(), 5) << "until created";
  World::Awaken(row);
  EXPECT_EQ(hud->CurrentLifes(), 3);
  struct Step {
    int left;
    std::vector<bool> shown;
    std::size_t errors;
  };
  // The fourth call finds no life left: the result stays 0, the hearts stay out and one error is
  // logged. The error count is a running total, so it must still be 0 after the first three.
  for (const Step& s : {Step{2, {true, true, false}, 0}, Step{1, {true, false, false}, 0}, Step{0, {false, false, false}, 0},
                        Step{0, {false, false, false}, 1}}) {
    EXPECT_EQ(hud->decreaseLifes(), s.left);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(hearts[static_cast<std::size_t>(i)]->IsEnabled(), s.shown[static_cast<std::size_t>(i)]) << "heart " << i;
    EXPECT_EQ(h.Log().Count("Lives tryed to diip below 0. Bug?"), s.errors);
  }
}

// The state to return to is taken when the object wakes, so place, size, rotation, colour and the
// ResetColor flag are set while it is dormant.
TEST_F(Characters, ObjectResetterPutsItBackAsItWas) {
  SceneObject* parent = World::Create("parent");
  parent->transform.SetPosition({1, 1, 0});
  SceneObject* o = World::CreateDormant("thing", parent);
  o->transform.SetLocalPosition({2, 0, 0});
  o->transform.SetLocalScale({2, 2, 1});
  o->transform.SetLocalRotation(30);
  auto* sprite = o->Add<SpriteRenderer>();
  sprite->color = {1, 0.5f, 0.25f, 1};
  o->Add<ObjectResetter>()->ResetColor = true;
  World::Awaken(o);
  o->transform.SetPosition({-4, 2, 0});
  o->transform.SetLocalScale({0.1f, 0.1f, 1});
  o->transform.SetLocalRotation(-90);
  sprite->color = {0, 0, 0, 0};
  o->Get<ObjectResetter>()->DoReset();
  // The world position follows from the parent at {1, 1} plus the restored local {2, 0}.
  EXPECT_EQ(o->transform.Position(), Vec3(3, 1, 0));
  EXPECT_EQ(o->transform.LocalScale(), Vec3(2, 2, 1));
  EXPECT_NEAR(o->transform.LocalRotation(), 30, 1e-4f);
  EXPECT_EQ(sprite->color, Color(1, 0.5f, 0.25f, 1));

  // Without ResetColor the colour stays as it is; asked to reset a colour it cannot find, it says so.
  SceneObject* plain = World::Create("plain");
  plain->Add<SpriteRenderer>()->color = {0, 1, 0, 1};
  auto* resetter = plain->Add<ObjectResetter>();
  plain->Get<SpriteRenderer>()->color = {1, 0, 0, 1};
  resetter->DoReset();
  EXPECT_EQ(plain->Get<SpriteRenderer>()->color, Color(1, 0, 0, 1));
  SceneObject* bare = World::CreateDormant("bare");
  bare->Add<ObjectResetter>()->ResetColor = true;
  // Waking is enough to log the error; DoReset is not called here.
  World::Awaken(bare);
  EXPECT_EQ(h.Log().Count("ObjectResetter on \"bare\" resets a colour but has no sprite renderer!"), 1u);
}

}  // namespace
