#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GameScenes.h"
#include "app/GameSettings.h"
#include "engine/anim/AnimationController.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "games/platform_run/PlatformMoverX.h"
#include "games/platform_run/PlatformMoverY.h"
#include "games/platform_run/PlatformRunGame.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"

using namespace Engine;

namespace KivTest {
namespace {

SceneObject* course(const std::string& path) { return World::FindPath("Course/" + path); }
float xOf(SceneObject* o) { return o->transform.Position().x; }
float yOf(SceneObject* o) { return o->transform.Position().y; }

// The content's game scene with the real loading screen; runs with the seed given. The helpers
// play the course as a child would: hold to run, let go to wait for a bee, a plank or the lift.
class PlatformRunScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  PlatformRunScene() : GameTest("cap1game16", "Run") { fixedSeed = GetParam(); }

  PlatformRunGame* openGame() {
    if (!h.LoadScene("cap1game16")) return nullptr;
    h.RunFrames(2);
    g = World::FindComponent<PlatformRunGame>();
    return g;
  }
  SceneObject* human() const { return g->humanTransform.Get(); }
  float humanX() const { return xOf(human()); }
  RigidBody* body() const { return human()->Get<RigidBody>(); }

  // One frame, with the checks that hold on every frame of a run.
  void frame() {
    Camera* cam = Camera::Main();
    const float before = cam->transform().Position().x;
    h.RunFrames(1);
    const float moved = std::fabs(cam->transform().Position().x - before);
    maxCameraStep = std::max(maxCameraStep, moved);
    if (SceneObject* sky = g->bgTransform.Get()) minSkyY = std::min(minSkyY, yOf(sky));
    if (human()->ActiveInHierarchy() && g->CanClick()) {
      const Vec3 s = cam->WorldToScreen(human()->transform.Position());
      if (s.x < 0 || s.x > 1280) ++framesOffScreen;
    }
  }
  bool runUntil(const std::function<bool()>& pred, const std::string& what, long maxFrames = 60 * 30) {
    for (long f = 0; f < maxFrames; ++f) {
      if (pred()) return true;
      frame();
    }
    ADD_FAILURE() << "waited in vain for " << what;
    return false;
  }
  void hold() { h.PointerDown({640, 420}); }
  void release() { h.PointerUp({640, 420}); }
  void holdUntilX(float x) {
    hold();
    runUntil([&] { return humanX() >= x || !g->CanClick(); }, "the runner at x " + std::to_string(x));
    release();
    frame();
  }
  // A bee ahead: wait for it at the top, then run past.
  void passBee(const char* bee, float stopAt, float goOnTo) {
    holdUntilX(stopAt);
    SceneObject* b = course(std::string("Bees/") + bee);
    runUntil([&] { return yOf(b) > b->Get<PlatformMoverY>()->upY - 0.1f; }, std::string(bee) + " up high");
    holdUntilX(goOnTo);
  }
  // The plank over the wide gap: wait for it at the near side, ride it, step off at the far side.
  void ridePlank() {
    SceneObject* plank = course("Movers/Plank1");
    auto* mover = plank->Get<PlatformMoverX>();
    holdUntilX(29.0f);
    runUntil([&] { return xOf(plank) < mover->leftX + 0.05f; }, "the plank at the near side");
    holdUntilX(xOf(plank));
    EXPECT_TRUE(mover->Carries(human())) << "the runner rides the plank";
    EXPECT_EQ(human()->transform.Parent(), &plank->transform);
    runUntil([&] { return xOf(plank) > mover->rightX - 0.05f; }, "the plank at the far side");
    holdUntilX(37.5f);
    EXPECT_EQ(human()->transform.Parent(), nullptr) << "off the plank, the runner is free";
  }
  // The lift up to the last ledge: wait for it down, run on and keep running while it rises.
  void rideLift() {
    SceneObject* lift = course("Movers/Lift1");
    auto* mover = lift->Get<PlatformMoverY>();
    runUntil([&] { return yOf(lift) < mover->downY + 0.05f; }, "the lift down");
    hold();
    runUntil([&] { return humanX() > 58.5f || !g->CanClick(); }, "the runner on the ledge", 60 * 8);
    release();
    frame();
  }
  // The whole course by holding and letting go, from the start to the car.
  void playCourse(bool fallOnce) {
    holdUntilX(14.0f);  // the first stretch: just hold
    holdUntilX(21.0f);  // over the short gap
    EXPECT_EQ(g->Deaths(), 0) << "a short gap is run over";
    passBee("Bee1", 22.6f, 28.8f);
    if (fallOnce) fallIntoTheWideGap();
    ridePlank();
    holdUntilX(46.6f);  // over the second short gap
    passBee("Bee2", 48.0f, 53.2f);
    rideLift();
    hold();
    runUntil([&] { return g->ReachedCar(); }, "the car", 60 * 10);
    release();
  }
  // Holding on while the plank is away: down into the gap, up as a ghost, back at the checkpoint.
  void fallIntoTheWideGap() {
    SceneObject* plank = course("Movers/Plank1");
    auto* mover = plank->Get<PlatformMoverX>();
    SceneObject* ghost = World::FindPath("Ghost", true);
    const Vec3 checkpoint = course("Checkpoints/CP2")->transform.Position();
    runUntil([&] { return xOf(plank) > mover->rightX - 0.05f; }, "the plank at the far side");
    hold();
    runUntil([&] { return humanX() > 30.3f; }, "the runner over the gap");
    // Letting go in the air stops the run at once; the fall goes on.
    release();
    frame();  // the release is seen
    frame();  // at 50 steps a second, one of these two frames has a physics step
    frame();
    EXPECT_FLOAT_EQ(body()->Velocity().x, 0);
    const float y = yOf(human());
    frame();
    EXPECT_LT(yOf(human()), y);
    hold();
    ASSERT_TRUE(runUntil([&] { return !g->CanClick(); }, "the fall"));
    EXPECT_EQ(g->Deaths(), 1);
    EXPECT_FALSE(human()->ActiveSelf());
    EXPECT_TRUE(ghost->ActiveSelf());
    EXPECT_EQ(Plays("boing"), 1u);
    EXPECT_NE(World::FindPath("RunBad"), nullptr);
    ASSERT_TRUE(runUntil([&] { return g->CanClick(); }, "the runner back"));
    EXPECT_NEAR(yOf(ghost), 1.6f, 0.01f) << "a fall sends the ghost up to 1.6";
    EXPECT_FALSE(ghost->ActiveSelf());
    EXPECT_TRUE(human()->ActiveSelf());
    EXPECT_NEAR(xOf(human()), checkpoint.x, 0.01f) << "back at the last checkpoint";
    EXPECT_NEAR(yOf(human()), checkpoint.y, 0.01f);
    // Still holding from before the fall: it stands until the next press.
    frame();
    frame();
    EXPECT_EQ(g->Horizontal(), 0);
    EXPECT_NEAR(body()->Velocity().x, 0, 1e-4f);
    release();
    frame();
  }

  PlatformRunGame* g = nullptr;
  float maxCameraStep = 0;
  long framesOffScreen = 0;
  float minSkyY = 100;
};

TEST_P(PlatformRunScene, PlayedFromTheMenuToTheCar) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game16/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i16");
  ASSERT_TRUE(Reach("Intro"));
  Audio::ClearTrace();
  ASSERT_TRUE(Reach("cap1game16"));
  h.RunFrames(2);
  g = World::FindComponent<PlatformRunGame>();
  ASSERT_NE(g, nullptr);
  const int kind = g->HumanSequenceIndex();
  EXPECT_EQ(static_cast<int>(World::FindPath("Car")->Get<KivUtils::Visual::ObjectSequence>()->CurrentChildIndex()), kind)
      << "the car of the runner's kind waits";
  EXPECT_EQ(g->LastRespawnPoint(), course("Checkpoints/CP0")->transform.Position());

  playCourse(true);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(g->Deaths(), 1);
  EXPECT_TRUE(g->ReachedCar());
  EXPECT_EQ(g->HumanSequenceIndex(), kind) << "one kind for the whole game";
  EXPECT_EQ(g->LastRespawnPoint(), course("Checkpoints/CP5")->transform.Position());
  EXPECT_LE(maxCameraStep, 0.35f) << "the camera glides, even back to a checkpoint";
  EXPECT_EQ(framesOffScreen, 0) << "the runner stays in view";
  EXPECT_GE(minSkyY, 0) << "the sky never sinks below the view, not even in a fall";
  EXPECT_EQ(Plays("fanfare"), 1u);
  ASSERT_TRUE(h.RunUntil([] { return World::FindPath("RunEnd") != nullptr; }, "the celebration"));
  const Vec3 fx = World::FindPath("RunEnd")->transform.Position();
  const Vec3 cam = Camera::Main()->transform().Position();
  EXPECT_NEAR(fx.x, cam.x, 0.5f) << "the celebration is where the child looks";
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 0u);
  ASSERT_TRUE(Reach("Outro"));
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game16", "Outro", "Interface"}));
}

TEST_P(PlatformRunScene, PlayedAgainFromTheOutro) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game16/Normal"));
  ASSERT_TRUE(Reach("cap1game16"));
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game16"));
    }
    h.RunFrames(2);
    g = World::FindComponent<PlatformRunGame>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Deaths(), 0);
    EXPECT_NEAR(humanX(), course("Checkpoints/CP0")->transform.Position().x, 0.01f);
    playCourse(false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(g->Deaths(), 0);
    ASSERT_TRUE(Reach("Outro"));
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), static_cast<std::size_t>(game + 1));
  }
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
}

// What sends the ghost how high: a fall to 1.6, a bee to 6.5; either way the runner comes back at
// the last checkpoint it passed, with the run buttons let go.
TEST_P(PlatformRunScene, AFallOrABeeMakesAGhostAndTheRunnerComesBack) {
  struct Case {
    const char* what;
    std::function<void()> die;
    float ghostY;
    const char* checkpoint;
  };
  const Case cases[] = {
      {"a bee",
       [&] {
         SceneObject* bee = course("Bees/Bee1");
         holdUntilX(22.6f);
         runUntil([&] { return yOf(bee) < bee->Get<PlatformMoverY>()->downY + 0.05f; }, "the bee down low");
         hold();
         runUntil([&] { return !g->CanClick(); }, "the runner meeting the bee");
       },
       6.5f, "CP1"},
      {"a fall",
       [&] {
         SceneObject* plank = course("Movers/Plank1");
         holdUntilX(29.0f);
         runUntil([&] { return xOf(plank) > plank->Get<PlatformMoverX>()->rightX - 0.05f; }, "the plank away");
         hold();
         runUntil([&] { return !g->CanClick(); }, "the fall");
       },
       1.6f, "CP2"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(openGame(), nullptr);
    c.die();
    ASSERT_FALSE(g->CanClick()) << c.what;
    EXPECT_EQ(g->Deaths(), 1) << c.what;
    for (const auto& pushed : g->buttonsPushed) EXPECT_FALSE(pushed->ActiveSelf()) << c.what;
    release();
    ASSERT_TRUE(runUntil([&] { return g->CanClick(); }, "the runner back")) << c.what;
    EXPECT_NEAR(yOf(g->ghost.Get()), c.ghostY, 0.01f) << c.what;
    const Vec3 at = course(std::string("Checkpoints/") + c.checkpoint)->transform.Position();
    EXPECT_NEAR(xOf(human()), at.x, 0.01f) << c.what;
    EXPECT_NEAR(yOf(human()), at.y, 0.01f) << c.what;
    EXPECT_NEAR(yOf(g->bgTransform.Get()), 0, 1e-5f) << c.what << ": the sky back at its place";
    for (const auto& pushed : g->buttonsPushed) EXPECT_FALSE(pushed->ActiveSelf()) << c.what;
    // And it runs again.
    holdUntilX(at.x + 1.5f);
    EXPECT_GE(humanX(), at.x + 1.5f) << c.what;
  }
}

// The last checkpoint touched wins, also an earlier one the runner is put back over.
TEST_P(PlatformRunScene, TheLastCheckpointTouchedWins) {
  ASSERT_NE(openGame(), nullptr);
  holdUntilX(29.0f);
  EXPECT_EQ(g->LastRespawnPoint(), course("Checkpoints/CP2")->transform.Position());
  human()->transform.SetPosition(course("Checkpoints/CP1")->transform.Position());
  frame();
  frame();
  EXPECT_EQ(g->LastRespawnPoint(), course("Checkpoints/CP1")->transform.Position());
}

// Pressing anywhere shows both run buttons pressed and runs; a run button pressed and let go over
// it does the same; letting go stops at once.
TEST_P(PlatformRunScene, PressesRunAndReleasesStop) {
  ASSERT_NE(openGame(), nullptr);
  struct Case {
    const char* what;
    Vec2 at;
  };
  const Vec2 button = Camera::Main()->WorldToScreen(g->buttons[1]->transform.Position()).xy();
  for (const Case& c : {Case{"anywhere", {640, 420}}, Case{"the right run button", button}}) {
    h.PointerDown(c.at);
    frame();
    EXPECT_EQ(g->Horizontal(), g->maxspeed) << c.what;
    for (const auto& pushed : g->buttonsPushed) EXPECT_TRUE(pushed->ActiveSelf()) << c.what;
    h.RunSeconds(0.5);
    EXPECT_NEAR(body()->Velocity().x, g->maxspeed * g->maxspeed, 1e-3f) << c.what;
    EXPECT_EQ(g->humanAnimators[static_cast<std::size_t>(g->HumanSequenceIndex())]->CurrentStateName(), "run") << c.what;
    h.PointerUp(c.at);
    frame();
    frame();
    frame();
    EXPECT_EQ(g->Horizontal(), 0) << c.what;
    EXPECT_NEAR(body()->Velocity().x, 0, 1e-4f) << c.what;
    EXPECT_EQ(g->humanAnimators[static_cast<std::size_t>(g->HumanSequenceIndex())]->CurrentStateName(), "idle") << c.what;
    for (const auto& pushed : g->buttonsPushed) EXPECT_FALSE(pushed->ActiveSelf()) << c.what;
  }
}

// The same presses on the fixed step give the same run, frame for frame.
TEST_P(PlatformRunScene, TheRunIsTheSameEveryTime) {
  std::vector<std::vector<Vec3>> runs;
  for (int run = 0; run < 2; ++run) {
    Random::Seed(GetParam());
    ASSERT_NE(openGame(), nullptr);
    std::vector<Vec3> path;
    for (int f = 0; f < 60 * 9; ++f) {
      if (f == 30) hold();
      if (f == 60 * 6) release();
      if (f == 60 * 7) hold();
      frame();
      path.push_back(human()->transform.Position());
    }
    release();
    runs.push_back(path);
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (std::size_t i = 0; i < runs[0].size(); ++i) ASSERT_EQ(runs[0][i], runs[1][i]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlatformRunScene, ::testing::Values(7u, 20240611u));

}  // namespace
}  // namespace KivTest
