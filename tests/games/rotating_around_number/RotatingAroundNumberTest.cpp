#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameScenes.h"
#include "app/GameSettings.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "games/rotating_around_number/RotatingAroundNumber.h"
#include "games/rotating_around_number/RotatingAroundNumberTwo.h"
#include "PlayHarness.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;

namespace KivTest {
namespace {

struct Variant {
  const char* scene;
  const char* intro;
};
const Variant kVariants[] = {{"cap1game14", "c1i14"}, {"cap1game15", "c1i15"}};

// Either variant's scene, with the real loading screen, run with the seed given.
class CarouselScene : public GameTest, public ::testing::WithParamInterface<std::tuple<Variant, unsigned>> {
 protected:
  CarouselScene() : GameTest(std::get<0>(GetParam()).scene, "Carousel") { fixedSeed = std::get<1>(GetParam()); }
  static const char* scene() { return std::get<0>(GetParam()).scene; }
  static bool firstVariant() { return std::string(scene()) == "cap1game14"; }

  static RotatingAroundNumberBase* game() {
    if (auto* one = World::FindComponent<RotatingAroundNumber>()) return one;
    return World::FindComponent<RotatingAroundNumberTwo>();
  }
  // Opens the game scene directly and waits for its first carousel to turn.
  RotatingAroundNumberBase* openGame() {
    if (!OpenScene()) return nullptr;
    RotatingAroundNumberBase* g = game();
    if (g && !waitForCarousel(g)) return nullptr;
    return g;
  }
  bool waitForCarousel(RotatingAroundNumberBase* g) {
    return h.RunUntil([g] { return g->CanClick(); }, "a carousel taking taps");
  }
  static SceneObject* group(RotatingAroundNumberBase* g, int k) { return g->elements[static_cast<std::size_t>(k)].Get(); }
  static int groups(RotatingAroundNumberBase* g) { return static_cast<int>(g->elements.size()); }
  static std::vector<int> rightGroups(RotatingAroundNumberBase* g) {
    std::vector<int> right;
    for (int k = 0; k < groups(g); ++k)
      if (g->CountOf(k) == g->numberInCenter) right.push_back(k);
    return right;
  }
  static int wrongVisibleGroup(RotatingAroundNumberBase* g) {
    for (int k = 0; k < groups(g); ++k)
      if (g->CountOf(k) != g->numberInCenter && group(g, k)->transform.LocalScale().x > 0.5f) return k;
    return -1;
  }
  void tapWorld(Vec3 world) { h.Tap(Camera::Main()->WorldToScreen(world).xy()); }
  void tap(SceneObject* o) { tapWorld(o->transform.Position()); }

  // One carousel: a wrong group, the same place again, then the right group while it turns, and
  // taps while it flies into the number.
  void playCarousel(RotatingAroundNumberBase* g) {
    const std::vector<int> right = rightGroups(g);
    ASSERT_EQ(right.size(), 1u) << "exactly one right group per carousel";
    const int wrong = wrongVisibleGroup(g);
    ASSERT_GE(wrong, 0);
    const std::size_t bads = h.Log().Count("Bad click!");
    const std::size_t pops = Plays("pop");
    tap(group(g, wrong));
    EXPECT_EQ(h.Log().Count("Bad click!"), bads + 1);
    EXPECT_EQ(Plays("pop"), pops + 1);
    EXPECT_EQ(group(g, wrong)->transform.LocalScale().x, 0) << "a wrong group pops at once";
    EXPECT_TRUE(g->CanClick());
    tap(group(g, wrong));  // nothing is left there to tap
    EXPECT_EQ(h.Log().Count("Bad click!"), bads + 1);

    SceneObject* r = group(g, right[0]);
    // Let it turn well away from where it was laid out, then tap where it is now.
    const Vec3 laidOut = g->OriginalPositions()[static_cast<std::size_t>(right[0])];
    ASSERT_TRUE(h.RunUntil([&] { return (r->transform.Position() - laidOut).Length() > 0.6f; }, "the carousel turning"));
    const int rightBefore = g->RightAnswers();
    const std::size_t goods = Plays("good");
    tap(r);
    EXPECT_EQ(g->RightAnswers(), rightBefore + 1);
    EXPECT_EQ(Plays("good"), goods + 1);
    EXPECT_FALSE(g->CanClick());
    // Taps during the flight change nothing.
    for (int k = 0; k < groups(g); ++k) tap(group(g, k));
    EXPECT_EQ(g->RightAnswers(), rightBefore + 1);
    EXPECT_EQ(h.Log().Count("Bad click!"), bads + 1);
  }

  // A whole game: carousels until the gauge ends it.
  void playGame(RotatingAroundNumberBase* g) {
    for (int carousel = 0; carousel < 10; ++carousel) {
      ASSERT_TRUE(waitForCarousel(g));
      // Every carousel starts from rest at the places of the layout.
      for (int k = 0; k < groups(g); ++k) {
        EXPECT_FLOAT_EQ(g->elementRotationControllers[static_cast<std::size_t>(k)]->Speed(), 0) << "carousel " << carousel;
        EXPECT_LT((group(g, k)->transform.Position() - g->OriginalPositions()[static_cast<std::size_t>(k)]).Length(), 0.01f);
      }
      playCarousel(g);
      if (HasFatalFailure()) return;
      const float level = g->FillAmount() * static_cast<float>(g->RightAnswers());
      if (level >= g->EndThreshold()) {
        EXPECT_EQ(g->RightAnswers(), 5) << "the gauge is full enough after five right groups";
        return;
      }
    }
    ADD_FAILURE() << "the game did not end";
  }
};

// From the main menu through the introduction, five carousels with wrong and right taps, the
// celebration and the closing scene, back to the menu.
TEST_P(CarouselScene, PlayedFromTheMenuToTheEnd) {
  const Variant v = std::get<0>(GetParam());
  OpenMenu();
  ASSERT_TRUE(h.TapObject(std::string("Games/") + v.scene + "/Normal"));
  EXPECT_EQ(GameSettings::Intro, v.intro);
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach(v.scene));
  RotatingAroundNumberBase* g = game();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(waitForCarousel(g));
  Audio::ClearTrace();
  playGame(g);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Plays("good"), 5u);
  EXPECT_EQ(Plays("pop"), 5u);
  ASSERT_TRUE(h.RunUntil([] { return World::FindPath("CarouselEnd") != nullptr; }, "the celebration"));
  EXPECT_EQ(Plays("fanfare"), 1u);
  for (int k = 0; k < groups(g); ++k) EXPECT_FALSE(g->elementRotationControllers[static_cast<std::size_t>(k)]->IsRotating());
  h.RunSeconds(0.5);
  EXPECT_NEAR(g->fill->transform.LocalScale().y, 5.0f / 6.0f, 1e-4f) << "the gauge has risen by a sixth per right group";
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 0u) << "the game ends when the celebration is over";
  ASSERT_TRUE(Reach("Outro"));
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", v.scene, "Outro", "Interface"}));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
}

// As often as one likes: played again from the closing scene, each time a fresh game.
TEST_P(CarouselScene, PlayedAgainFromTheOutro) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject(std::string("Games/") + scene() + "/Normal"));
  ASSERT_TRUE(Reach(scene()));
  for (int round = 0; round < 2; ++round) {
    if (round > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach(scene()));
    }
    RotatingAroundNumberBase* g = game();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(waitForCarousel(g));
    EXPECT_EQ(g->RightAnswers(), 0);
    EXPECT_EQ(g->fill->transform.LocalScale().y, 0) << "the gauge starts empty";
    playGame(g);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Reach("Outro"));
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), static_cast<std::size_t>(round + 1));
  }
}

// Many carousels drawn in a row: one right group each, and the things shown as the counts say.
TEST_P(CarouselScene, EveryCarouselShowsItsCountsAsTheVariantLaysThemOut) {
  RotatingAroundNumberBase* g = openGame();
  ASSERT_NE(g, nullptr);
  std::set<int> counts;
  for (int carousel = 0; carousel < 40; ++carousel) {
    if (carousel > 0) g->DoAsk();
    EXPECT_EQ(rightGroups(g).size(), 1u) << "carousel " << carousel;
    for (int k = 0; k < groups(g); ++k) {
      const int a = g->CountOf(k);
      counts.insert(a);
      ASSERT_GE(a, g->MinCount());
      ASSERT_LE(a, g->MaxCount());
      if (auto* one = dynamic_cast<RotatingAroundNumber*>(g)) {
        const auto& slots = one->elementObjects[static_cast<std::size_t>(k)];
        std::vector<bool> active;
        std::set<unsigned> pictures;
        for (const auto& s : slots) {
          active.push_back(s->Object().ActiveSelf());
          if (s->Object().ActiveSelf()) pictures.insert(s->CurrentChildIndex());
        }
        const std::vector<bool> expected = a == 1   ? std::vector<bool>{false, false, false, true}
                                           : a == 2 ? std::vector<bool>{true, true, false, false}
                                                    : std::vector<bool>{true, true, true, false};
        EXPECT_EQ(active, expected) << "a group of " << a;
        EXPECT_EQ(pictures.size(), 1u) << "one picture per group";
      } else {
        auto* two = dynamic_cast<RotatingAroundNumberTwo*>(g);
        ASSERT_NE(two, nullptr);
        const auto& slots = two->elementObjects[static_cast<std::size_t>(k)];
        for (int s = 0; s < slots.Length(); ++s) EXPECT_EQ(slots[s]->ActiveSelf(), s < a) << "a group of " << a;
      }
    }
  }
  // Every count comes up, the empty group too in the second variant.
  EXPECT_EQ(static_cast<int>(counts.size()), g->MaxCount() - g->MinCount() + 1);
}

// Taps hit the group under the finger wherever the carousel has turned it, and nothing where
// it was laid out.
TEST_P(CarouselScene, TapsHitTheGroupWhereItIsNow) {
  RotatingAroundNumberBase* g = openGame();
  ASSERT_NE(g, nullptr);
  const int wrong = wrongVisibleGroup(g);
  ASSERT_GE(wrong, 0);
  SceneObject* w = group(g, wrong);
  const Vec3 laidOut = g->OriginalPositions()[static_cast<std::size_t>(wrong)];
  // Turned by more than its own width: its old place is empty now.
  ASSERT_TRUE(h.RunUntil([&] { return (w->transform.Position() - laidOut).Length() > 2.8f; }, "a group turned away"));
  EXPECT_FLOAT_EQ(w->transform.Rotation(), 0) << "groups stay upright";
  tapWorld(laidOut);
  EXPECT_EQ(h.Log().Count("Bad click!"), 0u);
  // The edge of the group ahead of its motion.
  const Vec3 p = w->transform.Position();
  const Vec3 ahead = Vec3{p.y, -p.x, 0} * (1.0f / std::sqrt(p.x * p.x + p.y * p.y));  // clockwise
  tapWorld(p + ahead * 1.0f);
  EXPECT_EQ(h.Log().Count("Bad click!"), 1u);
}

// After a right group the others shrink and the next carousel comes from rest; wrong groups of
// the last carousel are back.
TEST_P(CarouselScene, TheNextCarouselRestoresPoppedGroups) {
  RotatingAroundNumberBase* g = openGame();
  ASSERT_NE(g, nullptr);
  const int wrong = wrongVisibleGroup(g);
  tap(group(g, wrong));
  ASSERT_EQ(group(g, wrong)->transform.LocalScale().x, 0);
  tap(group(g, rightGroups(g)[0]));
  ASSERT_EQ(g->RightAnswers(), 1);
  h.RunSeconds(RotatingAroundNumberBase::kShrinkTime + 0.1);
  for (int k = 0; k < groups(g); ++k) {
    EXPECT_FALSE(g->elementRotationControllers[static_cast<std::size_t>(k)]->IsRotating());
    EXPECT_FLOAT_EQ(g->elementRotationControllers[static_cast<std::size_t>(k)]->Speed(), 0);
  }
  ASSERT_TRUE(waitForCarousel(g));
  EXPECT_EQ(g->Carousels(), 2);
  for (int k = 0; k < groups(g); ++k) EXPECT_NEAR(group(g, k)->transform.LocalScale().x, g->GroupScale(), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Variants, CarouselScene,
                         ::testing::Combine(::testing::ValuesIn(kVariants), ::testing::Values(7u, 20240611u)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).scene) + "_seed" + std::to_string(std::get<1>(p.param));
                         });

// The scene's number and gauge step as set, and what happens to numbers the groups cannot hold.
class CarouselSettings : public GameTest {
 protected:
  CarouselSettings() : GameTest("cap1game14", "Carousel") {}
};

TEST_F(CarouselSettings, NumbersTheGroupsCannotHoldAreRefusedWithAnError) {
  struct Case {
    const char* scene;
    int number, toAsk;
    int numberUsed;
    float step;
    std::size_t errors;
  };
  const Case cases[] = {
      {"cap1game14", 2, 6, 2, 1.0f / 6, 0}, {"cap1game14", 0, 6, 1, 1.0f / 6, 1}, {"cap1game14", 9, 4, 3, 0.25f, 1},
      {"cap1game15", 0, 6, 0, 1.0f / 6, 0}, {"cap1game15", 4, 0, 3, 1.0f / 6, 2}, {"cap1game15", -1, 3, 0, 1.0f / 3, 1},
  };
  for (const Case& c : cases) {
    h.Log().Clear();
    ASSERT_TRUE(h.LoadScene(c.scene));
    RotatingAroundNumberBase* g = World::FindComponent<RotatingAroundNumber>();
    if (!g) g = World::FindComponent<RotatingAroundNumberTwo>();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Carousels(), 0) << "set before the game starts";
    g->numberInCenter = c.number;
    g->toAsk = c.toAsk;
    h.RunFrames(2);
    const std::string what = std::string(c.scene) + " asking " + std::to_string(c.number);
    EXPECT_EQ(g->numberInCenter, c.numberUsed) << what;
    EXPECT_FLOAT_EQ(g->FillAmount(), c.step) << what;
    EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), c.errors) << what;
    auto* digits = g->numberTransform->GetInChildren<KivUtils::Visual::ObjectSequence>();
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(static_cast<int>(digits->CurrentChildIndex()), c.numberUsed) << "the number shown is the one asked";
    ASSERT_TRUE(h.RunUntil([g] { return g->CanClick(); }, "the first carousel"));
    int right = 0;
    for (std::size_t k = 0; k < g->elements.size(); ++k) right += g->CountOf(static_cast<int>(k)) == g->numberInCenter;
    EXPECT_EQ(right, 1) << what;
  }
}

// A group circles its centre clockwise at the same distance, speeding up from rest to its top
// speed, and stays upright.
TEST(RotationCopntrollerSteps, CirclesClockwiseSpeedingUpAndStaysUpright) {
  Testing::PlayHarness h;
  struct Case {
    Vec3 centre, start;
    float seconds;
    float speed;  // after the seconds
  };
  const Case cases[] = {{{0, 0, 0}, {0, 3, 0}, 0.4f, 10}, {{2, 1, 0}, {2, -2, 0}, 0.8f, 20}, {{-1, 0, 0}, {2, 0, 0}, 3, 20}};
  for (const Case& c : cases) {
    SceneObject* centre = World::Create("Centre");
    centre->transform.SetPosition(c.centre);
    SceneObject* o = World::Create("Group");
    o->transform.SetPosition(c.start);
    o->transform.SetRotation(30);
    auto* r = o->Add<RotationCopntroller>();
    r->rotationPoint = centre;
    r->StartRotating();
    Vec3 before = c.start;
    const float radius = (c.start - c.centre).Length();
    for (int i = 0; i < static_cast<int>(c.seconds * 60 + 0.5f); ++i) {
      r->Step(1.0f / 60);
      const Vec3 now = o->transform.Position();
      const Vec3 a = before - c.centre, b = now - c.centre;
      EXPECT_LT(a.x * b.y - a.y * b.x, 0) << "clockwise, step " << i;
      EXPECT_NEAR(b.Length(), radius, 1e-3f);
      before = now;
    }
    EXPECT_NEAR(r->Speed(), c.speed, RotationCopntroller::kAcceleration / 60 + 1e-3f);
    EXPECT_FLOAT_EQ(o->transform.Rotation(), 0);
    r->StopRotating();
    h.RunFrames(3);
    EXPECT_EQ(o->transform.Position(), before) << "a stopped group stays where it is";
    Destroy(o);
    Destroy(centre);
  }
}

}  // namespace
}  // namespace KivTest
