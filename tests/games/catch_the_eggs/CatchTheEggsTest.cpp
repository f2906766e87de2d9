#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameScenes.h"
#include "app/GameSettings.h"
#include "engine/anim/AnimationController.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/Paths.h"
#include "engine/physics/Collider.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/Loop.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "engine/tween/Tween.h"
#include "games/catch_the_eggs/No_Pagadi.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;

namespace KivTest {
namespace {

Rect grown(Rect r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }
bool overlaps(const Rect& a, const Rect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// The content's game scene, with the real loading screen; runs with the seed given.
class CatchTheEggsScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  CatchTheEggsScene() : GameTest("cap1game10", "Eggs") { fixedSeed = GetParam(); }

  No_Pagadi* openGame() {
    if (!OpenScene()) return nullptr;
    return World::FindComponent<No_Pagadi>();
  }
  static Vec2 screenOf(SceneObject* o) { return Camera::Main()->WorldToScreen(o->transform.Position()).xy(); }
  static SceneObject* arrow(bool right) { return World::FindPath(right ? "Buttons/Right" : "Buttons/Left"); }
  void tapArrow(bool right) { h.Tap(screenOf(arrow(right))); }
  EggController* waitForEgg(No_Pagadi* g) {
    EggController* egg = nullptr;
    h.RunUntil([&] { return (egg = g->FallingEgg()) != nullptr; }, "an egg in the air");
    return egg;
  }
  bool waitForBasket(No_Pagadi* g) {
    return h.RunUntil([g] { return g->CanClick(); }, "the basket standing still");
  }
  // Arrow taps, one lane at a time, until the basket stands in the lane.
  void moveBasketTo(No_Pagadi* g, int lane) {
    while (g->BasketPositionIndex() != lane) {
      ASSERT_TRUE(waitForBasket(g));
      const int before = g->BasketPositionIndex();
      tapArrow(lane > before);
      ASSERT_EQ(g->BasketPositionIndex(), before + (lane > before ? 1 : -1));
      // A second tap while the basket moves changes nothing.
      tapArrow(lane > before);
      ASSERT_EQ(g->BasketPositionIndex(), before + (lane > before ? 1 : -1));
    }
  }
  // Every egg caught but the first, which is let fall beside the basket. Returns the lanes laid.
  std::vector<int> playAllEggs(No_Pagadi* g) {
    std::vector<int> lanes;
    bool missed = false;
    while (g->AskedEggs() < g->eggsToAsk) {
      EggController* egg = waitForEgg(g);
      if (!egg) break;
      const int lane = egg->positionIndex;
      lanes.push_back(lane);
      const int caught = g->AskedEggs();
      const int broken = g->EggsBroken();
      if (!missed) {
        missed = true;
        moveBasketTo(g, lane == 0 ? 1 : lane - 1);
        if (::testing::Test::HasFatalFailure()) break;
        EXPECT_TRUE(h.RunUntil([&] { return g->EggsBroken() > broken; }, "the egg breaking"));
        EXPECT_EQ(g->AskedEggs(), caught) << "a missed egg does not count";
        EXPECT_NE(World::FindPath("BrokenEgg"), nullptr);
        continue;
      }
      moveBasketTo(g, lane);
      if (::testing::Test::HasFatalFailure()) break;
      EXPECT_TRUE(h.RunUntil([&] { return g->AskedEggs() > caught || g->EggsBroken() > broken; }, "the egg landing"));
      EXPECT_EQ(g->AskedEggs(), caught + 1) << "egg " << lanes.size() << " in lane " << lane;
    }
    return lanes;
  }
  static std::set<std::string> layersOf(const std::string& clip) {
    std::set<std::string> layers;
    for (const auto& s : KivUtils::Sound::SoundManager::getInstance()->PersistentAudibles())
      if (s->Name() == clip) layers.insert(s->Sound()->ParentLayer()->Name());
    return layers;
  }
  static float fillScale() { return World::FindPath("Bar/FillHolder/Fill")->transform.LocalScale().x; }
};

void expectNoLaneTwiceInARow(const std::vector<int>& lanes) {
  for (std::size_t i = 1; i < lanes.size(); ++i) EXPECT_NE(lanes[i], lanes[i - 1]) << "eggs " << i - 1 << " and " << i;
}

// From the main menu through the introduction, a missed egg and twenty caught ones, the hens
// asleep, the celebration and the closing scene, back to the menu.
TEST_P(CatchTheEggsScene, PlayedFromTheMenuToTheEnd) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game10/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i10");
  ASSERT_TRUE(Reach("Intro"));
  Audio::ClearTrace();
  ASSERT_TRUE(Reach("cap1game10"));
  No_Pagadi* g = World::FindComponent<No_Pagadi>();
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(fillScale(), 0);

  const std::vector<int> lanes = playAllEggs(g);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(g->AskedEggs(), 20);
  EXPECT_EQ(g->EggsBroken(), 1);
  EXPECT_EQ(lanes.size(), 21u);
  expectNoLaneTwiceInARow(lanes);
  EXPECT_NEAR(fillScale(), 1.0f, 1e-4f);
  EXPECT_FALSE(g->CanClick());
  EXPECT_EQ(g->EggsAlive(), 0);
  for (const auto& hen : g->chickens) EXPECT_EQ(hen->CurrentStateName(), "sleep");
  EXPECT_EQ(Plays("catch"), 20u);
  EXPECT_EQ(Plays("crack"), 1u);
  EXPECT_EQ(Plays("hen1") + Plays("hen2") + Plays("hen3"), 21u) << "one cluck for each egg laid";
  ASSERT_TRUE(h.RunUntil([] { return World::FindPath("EggsEnd") != nullptr; }, "the celebration"));
  EXPECT_EQ(Plays("fanfare"), 1u);
  const std::set<std::string> sfx{"SFX"}, voice{"VOICE"};
  for (const char* clip : {"catch", "crack", "fanfare"}) EXPECT_EQ(layersOf(clip), sfx) << clip;
  for (const char* clip : {"hen1", "hen2", "hen3"})
    if (Plays(clip) > 0) {
      EXPECT_EQ(layersOf(clip), voice) << clip;
    }

  // Arrows tapped during the celebration do nothing.
  const int lane = g->BasketPositionIndex();
  tapArrow(lane == 0);
  EXPECT_EQ(g->BasketPositionIndex(), lane);
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 0u) << "the game ends when the celebration is over";
  ASSERT_TRUE(Reach("Outro"));
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game10", "Outro", "Interface"}));
}

// As often as one likes: played again from the closing scene, each time a fresh game.
TEST_P(CatchTheEggsScene, PlayedAgainFromTheOutro) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game10/Normal"));
  ASSERT_TRUE(Reach("cap1game10"));
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game10"));
    }
    No_Pagadi* g = World::FindComponent<No_Pagadi>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->AskedEggs(), 0);
    EXPECT_EQ(g->BasketPositionIndex(), 1);
    EXPECT_FLOAT_EQ(fillScale(), 0);
    expectNoLaneTwiceInARow(playAllEggs(g));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Reach("Outro"));
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), static_cast<std::size_t>(game + 1));
  }
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
}

// An egg laid over the waiting basket falls in a third of the time and is caught; elsewhere it
// breaks after the whole fall, beside the basket.
TEST_P(CatchTheEggsScene, AnEggOverTheWaitingBasketFallsThreeTimesFaster) {
  No_Pagadi* g = openGame();
  ASSERT_NE(g, nullptr);
  struct Case {
    bool basketInLane;
    double seconds;  // the whole fall
  };
  int previous = -1;
  for (const Case& c : {Case{true, 1.0}, Case{false, 3.0}, Case{true, 1.0}, Case{false, 3.0}}) {
    // While the hen clucks (two seconds before the egg) the basket goes to its place.
    ASSERT_TRUE(h.RunUntil([&] { return !g->FallingEgg() && g->LastEggPosition() != previous; }, "a hen laying"));
    const int lane = previous = g->LastEggPosition();
    moveBasketTo(g, c.basketInLane ? lane : (lane == 1 ? 0 : 1));
    ASSERT_TRUE(waitForBasket(g));
    EggController* egg = waitForEgg(g);
    ASSERT_NE(egg, nullptr);
    EXPECT_EQ(egg->positionIndex, lane);
    const int caught = g->AskedEggs(), broken = g->EggsBroken();
    const double start = Clock::Time();
    ASSERT_TRUE(h.RunUntil([&] { return g->AskedEggs() > caught || g->EggsBroken() > broken; }, "the egg landing"));
    const double took = Clock::Time() - start;
    EXPECT_EQ(g->AskedEggs() > caught, c.basketInLane);
    if (c.basketInLane) {
      // The basket's rim meets the egg a little before the end of its fall.
      EXPECT_LE(took, c.seconds + 0.02);
      EXPECT_GE(took, c.seconds * 0.6);
    } else {
      EXPECT_NEAR(took, c.seconds, 0.05);
    }
  }
  EXPECT_NEAR(fillScale(), 2 * 0.05f, 1e-5f) << "one twentieth of the bar per caught egg";
  EXPECT_FLOAT_EQ(g->FillAmount(), 0.05f);
}

// The arrows do nothing at the outer lanes, while the basket moves, and while held down; two
// arrows pressed in the same frame move the basket once.
TEST_P(CatchTheEggsScene, ArrowsMoveTheBasketOneLaneAtATime) {
  No_Pagadi* g = openGame();
  ASSERT_NE(g, nullptr);
  auto* right = arrow(true)->Get<ButtonController>();
  const Vec3 rest = right->RestScale();

  // Left at lane 0, right at lane 2.
  moveBasketTo(g, 0);
  ASSERT_TRUE(waitForBasket(g));
  tapArrow(false);
  EXPECT_EQ(g->BasketPositionIndex(), 0);
  EXPECT_TRUE(g->CanClick());
  moveBasketTo(g, 2);
  ASSERT_TRUE(waitForBasket(g));
  tapArrow(true);
  EXPECT_EQ(g->BasketPositionIndex(), 2);
  EXPECT_TRUE(g->CanClick());

  // Held for two seconds: one lane, the button pressed small, its size back on release.
  const float x2 = g->spawnPoints[2]->transform.Position().x;
  EXPECT_FLOAT_EQ(g->basket->transform.Position().x, x2);
  h.PointerDown(screenOf(arrow(false)));
  h.RunFrames(1);
  EXPECT_EQ(g->BasketPositionIndex(), 1);
  EXPECT_EQ(arrow(false)->transform.LocalScale(), rest * 0.8f);
  h.RunSeconds(2);
  EXPECT_EQ(g->BasketPositionIndex(), 1) << "holding an arrow is one move";
  EXPECT_TRUE(g->CanClick());
  h.PointerUp(screenOf(arrow(false)));
  h.RunFrames(1);
  EXPECT_EQ(arrow(false)->transform.LocalScale(), rest);

  // Pressed, slid off and lifted elsewhere: the button still gets its size back.
  ASSERT_TRUE(waitForBasket(g));
  h.PointerDown(screenOf(arrow(true)));
  h.RunFrames(1);
  EXPECT_EQ(g->BasketPositionIndex(), 2);
  h.PointerMove({640, 360});
  h.RunFrames(1);
  h.PointerUp({640, 360});
  h.RunFrames(1);
  EXPECT_EQ(right->transform().LocalScale(), rest);

  // Both arrows at once (two fingers in one frame): one lane, never two.
  ASSERT_TRUE(waitForBasket(g));
  moveBasketTo(g, 1);
  ASSERT_TRUE(waitForBasket(g));
  Input::InjectTouch(1, TouchPhase::Began, screenOf(arrow(false)));
  Input::InjectTouch(2, TouchPhase::Began, screenOf(arrow(true)));
  h.RunFrames(1);
  const int moved = g->BasketPositionIndex();
  EXPECT_EQ(std::abs(moved - 1), 1);
  Input::InjectTouch(1, TouchPhase::Ended, screenOf(arrow(false)));
  Input::InjectTouch(2, TouchPhase::Ended, screenOf(arrow(true)));
  h.RunSeconds(1.5);
  EXPECT_EQ(g->BasketPositionIndex(), moved);
  EXPECT_TRUE(g->CanClick());
  const float x = g->spawnPoints[static_cast<std::size_t>(moved)]->transform.Position().x;
  EXPECT_FLOAT_EQ(g->basket->transform.Position().x, x);
}

// A tap in the frame the basket catches an egg: the catch counts and the tap moves the basket,
// except after the last egg, when the arrows are off.
TEST_P(CatchTheEggsScene, ATapInTheFrameOfACatch) {
  No_Pagadi* g = openGame();
  ASSERT_NE(g, nullptr);
  Loop::SetFixedPhysicsStep(Clock::FixedStep());  // one physics step in every frame
  auto* basket = g->basket->Get<Collider>();
  for (bool last : {false, true}) {
    if (last) g->eggsToAsk = g->AskedEggs() + 1;
    // Wait for an egg laid over the basket.
    EggController* egg = nullptr;
    ASSERT_TRUE(h.RunUntil([&] { return (egg = g->FallingEgg()) && egg->positionIndex == g->BasketPositionIndex(); },
                           "an egg over the basket"));
    auto* eggCollider = egg->Get<Collider>();
    const int caught = g->AskedEggs();
    const int lane = g->BasketPositionIndex();
    // Run until the egg's shape touches the basket's (with the physics' skin around boxes): the
    // next step reports the catch.
    ASSERT_TRUE(h.RunUntil([&] { return overlaps(eggCollider->Bounds(), grown(basket->Bounds(), 0.011f)); },
                           "the egg touching the basket"));
    ASSERT_EQ(g->AskedEggs(), caught);
    const bool towardsRight = lane < 2;
    h.PointerDown(screenOf(arrow(towardsRight)));
    h.RunFrames(1);
    EXPECT_EQ(g->AskedEggs(), caught + 1) << "caught in the frame of the press";
    const int after = g->BasketPositionIndex();
    h.PointerUp(screenOf(arrow(towardsRight)));
    h.RunFrames(1);
    if (!last) {
      EXPECT_EQ(after, lane + (towardsRight ? 1 : -1)) << "moved in the frame of the catch";
      ASSERT_TRUE(waitForBasket(g));
      // Back under the middle for the next round.
      moveBasketTo(g, 1);
    } else {
      EXPECT_EQ(after, lane) << "no move after the last egg";
      h.RunSeconds(1);
      EXPECT_FALSE(g->CanClick());
    }
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_TRUE(Reach("Outro"));
}

// The last egg caught while the basket is still moving into its lane: the end of the move does
// not give the arrows back.
TEST_P(CatchTheEggsScene, AMoveEndingAfterTheLastEggLeavesTheArrowsOff) {
  No_Pagadi* g = openGame();
  ASSERT_NE(g, nullptr);
  g->eggsToAsk = 1;
  EggController* egg = nullptr;
  ASSERT_TRUE(h.RunUntil([&] { return (egg = g->FallingEgg()) && std::abs(egg->positionIndex - g->BasketPositionIndex()) == 1; },
                         "an egg beside the basket"));
  const int lane = egg->positionIndex;
  const float rim = g->basket->Get<Collider>()->Bounds().y + g->basket->Get<Collider>()->Bounds().height;
  ASSERT_TRUE(h.RunUntil([&] { return egg->transform().Position().y < rim + 0.6f; }, "the egg just above the rim"));
  tapArrow(lane > g->BasketPositionIndex());
  ASSERT_TRUE(h.RunUntil([&] { return g->AskedEggs() == 1 || g->EggsBroken() > 0; }, "the egg landing"));
  ASSERT_EQ(g->AskedEggs(), 1) << "caught on the way";
  EXPECT_TRUE(Tweens::IsTweening(g->basket->transform)) << "the basket was still moving";
  h.RunSeconds(1);
  EXPECT_EQ(g->BasketPositionIndex(), lane);
  EXPECT_FALSE(g->CanClick());
  tapArrow(lane == 0);
  EXPECT_EQ(g->BasketPositionIndex(), lane);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CatchTheEggsScene, ::testing::Values(7u, 20240611u));

}  // namespace
}  // namespace KivTest
