/*
 * Fixes the order in which components are created, enabled, started, run, disabled and destroyed,
 * and what survives when one of them throws. The table-driven cases act on a fresh harness and
 * compare the shared call log with an expected list. Separate tests cover handles, routines,
 * transforms and lookups, where the active state of a parent reaches down to its children. The
 * last part throws from several places in the loop and checks that the frame carries on and the
 * log names the failure. Destruction is deferred: it is asked for at once but takes effect as a
 * frame ends.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "Recorder.h"
#include "engine/scene/Loop.h"

using namespace Engine;
using KivTest::Calls;
using KivTest::Recorder;

namespace {

using Steps = std::function<void(Testing::PlayHarness&)>;

struct LifecycleCase {
  const char* name;
  Steps steps;
  std::vector<std::string> expected;
};

void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

class LifecycleOrder : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleOrder, CallsHappenInOrder) {
  Testing::PlayHarness h;
  // The log is shared between tests, so entries of an earlier case are dropped first. The
  // comparison below happens while the harness is still alive, so nothing recorded during its
  // teardown can count.
  Calls().clear();
  GetParam().steps(h);
  EXPECT_EQ(Calls(), GetParam().expected);
}

// The active state is set before the caller adds a component, which decides whether that component
// is created right away or only on activation.
SceneObject* object(const char* name, bool active = true) {
  SceneObject* o = World::Create(name);
  o->SetActive(active);
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LifecycleOrder,
    ::testing::Values(
        LifecycleCase{"AddToActive",
                      [](Testing::PlayHarness& h) {
                        object("a")->Add<Recorder>();
                        h.RunFrames(2);
                      },
                      {"a:Create", "a:Enabled", "a:Start", "a:Frame", "a:Frame"}},
        LifecycleCase{"AddToInactiveThenActivate",
                      [](Testing::PlayHarness& h) {
                        SceneObject* o = object("a", false);
                        o->Add<Recorder>();
                        h.RunFrames(1);
                        // The marker comes first in the expected list, which proves that neither
                        // adding the component nor running a frame called anything while the
                        // object was inactive.
                        Calls().push_back("--");
                        o->SetActive(true);
                        h.RunFrames(1);
                      },
                      {"--", "a:Create", "a:Enabled", "a:Start", "a:Frame"}},
        LifecycleCase{"ChildOfInactiveParent",
                      [](Testing::PlayHarness& h) {
                        SceneObject* p = object("p", false);
                        // The child is active itself, but an inactive parent holds it back.
                        // Switching the parent on and off with no frame between creates, enables
                        // and disables the component, yet never starts it.
                        p->CreateChild("c")->Add<Recorder>();
                        h.RunFrames(1);
                        p->SetActive(true);
                        p->SetActive(false);
                        h.RunFrames(1);
                      },
                      {"c:Create", "c:Enabled", "c:Disabled"}},
        LifecycleCase{"DisableAndEnable",
                      [](Testing::PlayHarness& h) {
                        auto* r = object("a")->Add<Recorder>();
                        h.RunFrames(1);
                        r->SetEnabled(false);
                        h.RunFrames(1);
                        // Enabling again repeats Enabled but not Start, which comes once in a
                        // component's life.
                        r->SetEnabled(true);
                        h.RunFrames(1);
                      },
                      {"a:Create", "a:Enabled", "a:Start", "a:Frame", "a:Disabled", "a:Enabled", "a:Frame"}},
        LifecycleCase{"DisabledBeforeFirstFrameStartsLater",
                      [](Testing::PlayHarness& h) {
                        auto* r = object("a")->Add<Recorder>();
                        // Create and Enabled have already been called by now; Start waits for the
                        // first frame in which the component is enabled.
                        r->SetEnabled(false);
                        h.RunFrames(1);
                        r->SetEnabled(true);
                        h.RunFrames(1);
                      },
                      {"a:Create", "a:Enabled", "a:Disabled", "a:Enabled", "a:Start", "a:Frame"}},
        LifecycleCase{"DestroyDuringFrame",
                      [](Testing::PlayHarness& h) {
                        auto* r = object("a")->Add<Recorder>();
                        r->onFrame = [](Recorder& self) {
                          // Destroy only marks the object, so the callback runs on and logs its
                          // line before Disabled and Destroyed. Of the three frames only the first
                          // reaches the component.
                          Destroy(&self.Object());
                          Calls().push_back("destroy asked");
                        };
                        h.RunFrames(3);
                      },
                      {"a:Create", "a:Enabled", "a:Start", "a:Frame", "destroy asked", "a:Disabled", "a:Destroyed"}},
        LifecycleCase{"DestroyComponentOnly",
                      [](Testing::PlayHarness& h) {
                        SceneObject* o = object("a");
                        auto* r = o->Add<Recorder>();
                        h.RunFrames(1);
                        // Asked for between frames, so the component still gets the next frame,
                        // the second "a:Frame", and goes at its end. The object itself stays.
                        Destroy(r);
                        h.RunFrames(1);
                        EXPECT_EQ(o->Get<Recorder>(), nullptr);
                      },
                      {"a:Create", "a:Enabled", "a:Start", "a:Frame", "a:Frame", "a:Disabled", "a:Destroyed"}},
        LifecycleCase{"NeverActiveIsNeverCreatedOrDestroyed",
                      [](Testing::PlayHarness& h) {
                        SceneObject* o = object("a", false);
                        o->Add<Recorder>();
                        // Destroyed is paired with Create: a component that was never created gets
                        // neither call.
                        Destroy(o);
                        h.RunFrames(1);
                      },
                      {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Lifecycle, HandlesReadEmptyOnlyAfterTheFrameEnds) {
  Testing::PlayHarness h;
  SceneObject* o = World::Create("doomed");
  auto* r = o->Add<Recorder>();
  Handle<SceneObject> ho(o);
  Handle<Recorder> hr(r);
  bool sawDuringFrame = false;
  r->onFrame = [&](Recorder& self) {
    Destroy(&self.Object());
    // Within the frame that destroys it the object is still reachable through its handles, and
    // only IsDestroying tells that it is going.
    sawDuringFrame = ho && hr && self.IsDestroying();
  };
  h.RunFrames(1);
  EXPECT_TRUE(sawDuringFrame);
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hr);
  EXPECT_TRUE(ho.IsStale());
  // A new object in the freed slot must not revive the old handle.
  SceneObject* fresh = World::Create("fresh");
  EXPECT_EQ(ho.Get(), nullptr);
  EXPECT_EQ(Handle<SceneObject>(fresh).Get(), fresh);
}

TEST(Lifecycle, DeactivationStopsRoutinesAndReparentingFollowsActivity) {
  Testing::PlayHarness h;
  SceneObject* off = World::Create("off");
  off->SetActive(false);
  SceneObject* o = World::Create("o");
  auto* r = o->Add<Recorder>();
  int ticks = 0;
  // The counter is passed as a parameter, not captured: a coroutine keeps its parameters in its
  // own frame, while captures would sit in the temporary lambda, which is gone after this
  // statement.
  r->StartRoutine([](int& t) -> Routine {
    for (;;) {
      ++t;
      co_await NextFrame{};
    }
  }(ticks));
  h.RunFrames(2);
  // One more than the frames run, because the loop counts once before its first wait.
  EXPECT_EQ(ticks, 3);
  Calls().clear();
  // Moving under an inactive parent disables the component like a deactivation, and the routine
  // stops counting with it.
  o->transform.SetParent(&off->transform);
  h.RunFrames(2);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"o:Disabled"}));
  // Back at the root the object is active again: Enabled and Frame follow, but no second Start.
  o->transform.SetParent(nullptr);
  h.RunFrames(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"o:Disabled", "o:Enabled", "o:Frame"}));
}

TEST(Transform, WorldAndLocalAgree) {
  Testing::PlayHarness h;
  SceneObject* p = World::Create("p");
  p->transform.SetLocalPosition({10, 0, 0});
  p->transform.SetLocalRotation(90);
  p->transform.SetLocalScale({2, 2, 1});
  SceneObject* c = p->CreateChild("c");
  c->transform.SetLocalPosition({1, 0, 0});
  // The local (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by the parent's
  // position to (10, 2).
  Vec3 w = c->transform.Position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  c->transform.SetPosition({12, 2, 0});
  // The way back: (12, 2) minus (10, 0) is (2, 2), turned by -90 degrees (2, -2), and divided by
  // the scale (1, -1).
  EXPECT_NEAR(c->transform.LocalPosition().x, 1, 1e-4);
  EXPECT_NEAR(c->transform.LocalPosition().y, -1, 1e-4);
  // Keeping the world position when the parent changes.
  c->transform.SetParent(nullptr, true);
  EXPECT_NEAR(c->transform.Position().x, 12, 1e-4);
  // The child had no rotation of its own; the 90 degrees came from the parent and are now its own.
  EXPECT_NEAR(c->transform.Rotation(), 90, 1e-4);
  EXPECT_EQ(World::Find("p/c"), nullptr);
  EXPECT_EQ(World::Find("c"), c);
}

TEST(World, FindsByNamePathAndTagOnlyActive) {
  Testing::PlayHarness h;
  SceneObject* canvas = World::Create("Canvas");
  SceneObject* panel = canvas->CreateChild("Panel");
  SceneObject* play = panel->CreateChild("Play");
  play->SetTag("Button");
  EXPECT_EQ(World::Find("Canvas/Panel/Play"), play);
  EXPECT_EQ(World::Find("Play"), play);
  EXPECT_EQ(World::FindWithTag("Button"), play);
  // Only the panel is switched off, which hides the button below it from Find and FindWithTag.
  // FindPath ignores the active state.
  panel->SetActive(false);
  EXPECT_EQ(World::Find("Canvas/Panel/Play"), nullptr);
  EXPECT_EQ(World::FindWithTag("Button"), nullptr);
  EXPECT_EQ(World::FindPath("Canvas/Panel/Play"), play);
}

}  // namespace

namespace {

// Throws what it is given from the chosen call, and counts the frames it saw.
struct Thrower : Component {
  // Names the place that throws. Left empty, as for the good object, or set to "system", it
  // matches no callback here, and the component just counts frames.
  std::string where;
  std::function<void()> toss;
  int frames = 0;
  void OnFrame() override {
    ++frames;
    if (where == "OnFrame") toss();
  }
  void OnLateFrame() override {
    if (where == "OnLateFrame") toss();
  }
  void OnStart() override {
    // Throws after the first wait, so the exception comes out of the resumed routine and not out
    // of OnStart. The component is passed as a parameter so that it lives in the coroutine's
    // frame.
    if (where == "routine") StartRoutine([](Thrower* self) -> Routine {
        co_await NextFrame{};
        self->toss();
      }(this));
    if (where == "delayed call") CallAfter(0, toss);
  }
};

TEST(ExceptionPolicy, WhateverIsThrownIsLoggedWithItsPlaceAndTheFrameGoesOn) {
  // The int is not a std::exception and has no message, so its line can only say "unknown
  // exception", while the other carries "broken".
  const std::function<void()> tosses[] = {[] { throw std::runtime_error("broken"); }, [] { throw 42; }};
  for (const char* where : {"OnFrame", "OnLateFrame", "routine", "delayed call", "system"}) {
    for (const auto& toss : tosses) {
      Testing::PlayHarness h;
      auto* bad = World::Create("Bad")->Add<Thrower>();
      bad->where = where;
      bad->toss = toss;
      auto* good = World::Create("Good")->Add<Thrower>();
      // Stays 0 in the cases that add no system.
      Loop::SystemId system = 0;
      if (std::string(where) == "system") system = Loop::AddSystem(LoopPhase::AfterFrame, "Thrower", toss);
      h.RunFrames(3);
      // Removed in each round, so that the throwing system does not run on into the next one.
      Loop::RemoveSystem(system);
      // The good object is created after the bad one and must still see all three frames.
      EXPECT_EQ(good->frames, 3) << where;
      // At least one, as OnFrame throws anew in each frame it runs.
      EXPECT_GE(h.Log().CountLevel(LogLevel::Exception), 1u) << where;
      const auto lines = h.Log().Lines(LogLevel::Exception);
      ASSERT_FALSE(lines.empty()) << where;
      const std::string& line = lines.front();
      EXPECT_TRUE(line.find("broken") != std::string::npos || line.find("unknown exception") != std::string::npos) << line;
      // The first colon must be the one followed by a space: "module: broken" passes, "a:b:
      // broken" does not, with the colon at 1 but ": " at 3.
      EXPECT_EQ(line.find(": "), line.find_first_of(':')) << "module prefix first: " << line;
    }
  }
}

}  // namespace
