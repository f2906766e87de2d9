/*
 * Plays the banana game as a child would, with taps at objects' screen positions and frames
 * stepped until the game takes input again, and checks its rules at each stop. A place is an index
 * shared by parallel lists of monkeys, bunches, controllers and animators. playGame runs five
 * rounds through playRound, which checks the layout, makes a wrong cut, repairs the answer and
 * makes the right cut. Taps count only while CanClick holds, so each step waits for it first.
 * Other tests set those lists by hand to reach answers, timings and short rows that normal play
 * would not give.
 */
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameScenes.h"
#include "app/GameSettings.h"
#include "engine/anim/AnimationController.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "games/monkey_catch_banana/MonkeyCatchBanana.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;

namespace KivTest {
namespace {

// The test parameter is the random seed. It is stored in fixedSeed in the constructor, before a
// test body opens a scene, so every test here runs once for each seed listed at the instantiation.
class MonkeyScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  MonkeyScene() : GameTest("cap1game3", "Monkeys") { fixedSeed = GetParam(); }

  // Returns null when the scene does not open, the component is not found or the first round never
  // takes input, so callers must assert on the result before using it.
  MonkeyCatchBanana* openGame() {
    if (!OpenScene()) return nullptr;
    MonkeyCatchBanana* g = World::FindComponent<MonkeyCatchBanana>();
    if (g && !waitForInput(g, "the first round")) return nullptr;
    return g;
  }
  bool waitForInput(MonkeyCatchBanana* g, const std::string& what) {
    return h.RunUntil([g] { return g->CanClick(); }, what);
  }
  // The position is read at the moment of the tap, so an object that is still moving is tapped
  // where it is now.
  void tap(SceneObject* o) { h.Tap(Camera::Main()->WorldToScreen(o->transform.Position()).xy()); }

  // monkeyAt, bunchAt and lowered share one signature so that count can take the first two as
  // plain function pointers. A place can have a bunch without a monkey, and the lowered flag is
  // separate from visibility: it can be set on a hidden bunch.
  static bool monkeyAt(MonkeyCatchBanana* g, int i) { return g->monkeys[static_cast<std::size_t>(i)]->ActiveSelf(); }
  static bool bunchAt(MonkeyCatchBanana* g, int i) { return g->bananaSets[static_cast<std::size_t>(i)]->ActiveSelf(); }
  static bool lowered(MonkeyCatchBanana* g, int i) { return g->bananaControllers[static_cast<std::size_t>(i)]->isClicked; }
  static SceneObject* banana(MonkeyCatchBanana* g, int i) { return g->bananasFalling[static_cast<std::size_t>(i)].Get(); }
  static int count(MonkeyCatchBanana* g, bool (*what)(MonkeyCatchBanana*, int)) {
    int n = 0;
    for (int i = 0; i < g->Places(); ++i) n += what(g, i) ? 1 : 0;
    return n;
  }
  // A bunch tap, answered when the bunch stands still again.
  void toggle(MonkeyCatchBanana* g, int i) {
    // Read before the tap, because the flag flips at once while the bunch is still travelling. It
    // also tells which way the bunch goes.
    const bool before = lowered(g, i);
    tap(banana(g, i));
    ASSERT_EQ(lowered(g, i), !before) << "place " << i;
    EXPECT_FALSE(g->CanClick()) << "input waits for the bunch";
    tap(g->scrissor.Get());  // ignored while it moves
    ASSERT_TRUE(waitForInput(g, "a bunch moving"));
    const float y = g->bananaSets[static_cast<std::size_t>(i)]->transform.Position().y;
    // A bunch that was down returns to its own hanging height, and one that was up stops at
    // bananaDownPosX, which is compared with y here and is the same for every place.
    EXPECT_NEAR(y, before ? g->HangingY(i) : g->bananaDownPosX, 1e-3f);
  }
  // The round shape and its rules, as the child sees them when the round has come in.
  void checkRound(MonkeyCatchBanana* g) {
    // The monkey count is exact, but the bunch count is a range. Round 3, for example, must show 2
    // monkeys and may show 2, 3 or 4 bunches, the surplus hanging at places without a monkey.
    const auto shape = MonkeyCatchBanana::ShapeOf(g->Round());
    EXPECT_EQ(count(g, monkeyAt), shape.monkeys) << "round " << g->Round();
    const int bunches = count(g, bunchAt);
    EXPECT_GE(bunches, shape.bunchesMin) << "round " << g->Round();
    EXPECT_LE(bunches, shape.bunchesMax) << "round " << g->Round();
    for (int i = 0; i < g->Places(); ++i) {
      if (monkeyAt(g, i)) {
        EXPECT_TRUE(bunchAt(g, i)) << "every monkey has its bunch";
        EXPECT_NEAR(g->monkeys[static_cast<std::size_t>(i)]->transform.Position().y, g->MonkeyY(i), 1e-3f);
        EXPECT_FALSE(g->monkeyHandsWithBananas[static_cast<std::size_t>(i)]->ActiveSelf());
      }
      // Checked for hidden places too, so no lowered flag may be left over from the round before.
      EXPECT_FALSE(lowered(g, i));
      if (bunchAt(g, i)) {
        EXPECT_NEAR(g->bananaSets[static_cast<std::size_t>(i)]->transform.Position().y, g->HangingY(i), 1e-3f);
      }
    }
    EXPECT_NEAR(g->scrissor->transform.Position().x, g->ScrissorX(), 1e-3f);
  }
  // One round: a wrong cut (with an empty place lowered when there is one, else nothing lowered),
  // then the right one, and taps during the cut.
  void playRound(MonkeyCatchBanana* g) {
    checkRound(g);
    const std::size_t bads = h.Log().Count("Bad click!");
    // -1 means none found. The loop keeps the last empty place but the first monkey.
    int empty = -1, firstMonkey = -1;
    for (int i = 0; i < g->Places(); ++i) {
      if (bunchAt(g, i) && !monkeyAt(g, i)) empty = i;
      if (monkeyAt(g, i) && firstMonkey < 0) firstMonkey = i;
    }
    // All bunches start raised, so after this loop exactly the monkeys' bunches are down, which is
    // the right answer. The next toggle spoils it by one place.
    for (int i = 0; i < g->Places(); ++i)
      if (monkeyAt(g, i)) {
        toggle(g, i);
        if (HasFatalFailure()) return;
      }
    // With monkeys at 0 and 2 and bunches at 0, 2 and 3, place 3 goes down too, one bunch too
    // many. Without the bunch at 3, place 0 is raised again and only 2 stays down, one too few.
    // Rounds 1 and 5 have as many bunches as monkeys at most, so they take the second way.
    if (empty >= 0) {
      toggle(g, empty);
    } else {
      toggle(g, firstMonkey);  // a monkey's bunch raised again
    }
    if (HasFatalFailure()) return;
    EXPECT_FALSE(g->OnlyGoodBananasAreDown());
    tap(g->scrissor.Get());
    EXPECT_EQ(h.Log().Count("Bad click!"), bads + 1);
    EXPECT_FALSE(g->CanClick()) << "the scissors shake";
    for (int i = 0; i < g->Places(); ++i)
      if (monkeyAt(g, i)) {
        EXPECT_EQ(g->monkeyAnimators[static_cast<std::size_t>(i)]->CurrentStateName(), "monkey_angry");
      }
    // Must be ignored while the scissors shake. If the bunch at place 0 took this tap, its flag
    // would flip and the answer check below would fail.
    tap(banana(g, 0));
    ASSERT_TRUE(waitForInput(g, "the scissors shaking"));
    EXPECT_NEAR(g->scrissor->transform.Rotation(), 0, 1e-3f);
    // Toggling the same place a second time undoes the mistake, which leaves the right answer.
    toggle(g, empty >= 0 ? empty : firstMonkey);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(g->OnlyGoodBananasAreDown());

    // Both are taken before the cut. The round number goes up as soon as the bananas are caught,
    // before the next layout appears, so it signals the catch while the monkeys and their count
    // still belong to the round just cut.
    const int round = g->Round();
    const std::size_t monkeySounds = Plays("monkey");
    tap(g->scrissor.Get());
    EXPECT_FALSE(g->CanClick());
    EXPECT_EQ(g->scrissorAnimator->CurrentStateName(), "cut");
    ASSERT_TRUE(h.RunUntil([] { return Plays("scissors") > 0; }, "the cutting sound"));
    auto* cutting = [] {
      for (const auto& s : KivUtils::Sound::SoundManager::getInstance()->PersistentAudibles())
        if (s->Name() == "scissors") return s.get();
      // The cast gives both returns the same pointer type, without which the lambda's return type
      // could not be deduced. The pointer is only borrowed from the sound manager.
      return static_cast<KivUtils::Sound::AudibleSound*>(nullptr);
    }();
    ASSERT_NE(cutting, nullptr);
    EXPECT_TRUE(cutting->loop()) << "the cutting sound loops while the scissors move";
    // Taps during the cut change nothing.
    for (int i = 0; i < g->Places(); ++i)
      if (bunchAt(g, i)) tap(banana(g, i));
    for (int i = 0; i < g->Places(); ++i) EXPECT_EQ(lowered(g, i), monkeyAt(g, i));
    ASSERT_TRUE(h.RunUntil([&] { return g->Round() > round; }, "the bananas caught"));
    EXPECT_EQ(Plays("monkey"), monkeySounds + static_cast<std::size_t>(g->NumberOfMonkey()));
    EXPECT_FALSE(g->CanPlayIdleAnimations());
    for (int i = 0; i < g->Places(); ++i) {
      if (!monkeyAt(g, i)) continue;
      EXPECT_TRUE(g->monkeyHandsWithBananas[static_cast<std::size_t>(i)]->ActiveSelf());
      EXPECT_FALSE(banana(g, i)->ActiveSelf());
      EXPECT_EQ(g->monkeyAnimators[static_cast<std::size_t>(i)]->CurrentStateName(), "monkey_catch");
    }
  }
  // A failed ASSERT inside playRound leaves only that function, so the failure has to be asked for
  // here to stop the remaining rounds. Callers of playGame do the same.
  void playGame(MonkeyCatchBanana* g) {
    for (int round = 1; round <= 5; ++round) {
      ASSERT_TRUE(waitForInput(g, "round " + std::to_string(round)));
      ASSERT_EQ(g->Round(), round);
      playRound(g);
      if (HasFatalFailure()) return;
    }
  }
};

// From the main menu through the introduction, five rounds with wrong and right cuts, the
// celebration and the closing scene, back to the menu.
TEST_P(MonkeyScene, PlayedFromTheMenuToTheEnd) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game3/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i3");
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach("cap1game3"));
  MonkeyCatchBanana* g = World::FindComponent<MonkeyCatchBanana>();
  ASSERT_NE(g, nullptr);
  // From here on Plays counts this game only: one right and one wrong cut in each of five rounds,
  // and one monkey sound per monkey, 11 in all.
  Audio::ClearTrace();
  playGame(g);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Plays("good"), 5u);
  EXPECT_EQ(Plays("bad"), 5u);
  EXPECT_EQ(Plays("monkey"), 1u + 1 + 2 + 3 + 4);
  ASSERT_TRUE(h.RunUntil([] { return World::FindPath("MonkeyEnd") != nullptr; }, "the celebration"));
  EXPECT_EQ(Plays("fanfare"), 1u);
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 0u);
  ASSERT_TRUE(Reach("Outro"));
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game3", "Outro", "Interface"}));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
}

// The log is not cleared between the two games, so the count of end messages must equal the number
// of games finished so far.
TEST_P(MonkeyScene, PlayedAgainFromTheOutro) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game3/Normal"));
  ASSERT_TRUE(Reach("cap1game3"));
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game3"));
    }
    MonkeyCatchBanana* g = World::FindComponent<MonkeyCatchBanana>();
    ASSERT_NE(g, nullptr);
    playGame(g);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Reach("Outro"));
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), static_cast<std::size_t>(game + 1));
  }
}

// The answer check on set-ups drawn by hand: which places have a monkey, a bunch, a lowered bunch.
TEST_P(MonkeyScene, TheAnswerIsRightOnlyWithExactlyTheMonkeysBunchesDown) {
  MonkeyCatchBanana* g = openGame();
  ASSERT_NE(g, nullptr);
  struct Case {
    const char* what;
    std::vector<int> monkeys, bunches, down;
    bool right;
  };
  const Case cases[] = {
      // In the order of the rounds' monkey counts: 1, 1, 2, 3, 4.
      {"one monkey, its bunch down", {1}, {1}, {1}, true},
      {"one monkey, nothing down", {1}, {1}, {}, false},
      {"only the empty place lowered", {0}, {0, 3}, {3}, false},
      {"a lowered flag on a hidden bunch does not count", {2}, {2}, {2, 0}, true},
      {"an empty place lowered as well", {0, 2}, {0, 2, 3}, {0, 2, 3}, false},
      {"two monkeys, both down, the empty place up", {0, 2}, {0, 2, 3}, {0, 2}, true},
      {"two of three monkeys", {0, 1, 2}, {0, 1, 2, 3}, {0, 2}, false},
      {"four monkeys, all down", {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, true},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < g->Places(); ++i) {
      auto has = [i](const std::vector<int>& v) { return std::find(v.begin(), v.end(), i) != v.end(); };
      g->monkeys[static_cast<std::size_t>(i)]->SetActive(has(c.monkeys));
      g->bananaSets[static_cast<std::size_t>(i)]->SetActive(has(c.bunches));
      g->bananaControllers[static_cast<std::size_t>(i)]->isClicked = has(c.down);
    }
    // The round's monkey count is the one the set-up shows.
    while (g->NumberOfMonkey() != static_cast<int>(c.monkeys.size())) {
      ASSERT_LT(g->Round(), 6) << c.what;
      g->BananasFallDone();
      g->DoAsk();
      // Written again after DoAsk, so that the check sees the case from the table and not the new
      // round's own layout.
      for (int i = 0; i < g->Places(); ++i) {
        auto has = [i](const std::vector<int>& v) { return std::find(v.begin(), v.end(), i) != v.end(); };
        g->monkeys[static_cast<std::size_t>(i)]->SetActive(has(c.monkeys));
        g->bananaSets[static_cast<std::size_t>(i)]->SetActive(has(c.bunches));
        g->bananaControllers[static_cast<std::size_t>(i)]->isClicked = has(c.down);
      }
    }
    EXPECT_EQ(g->OnlyGoodBananasAreDown(), c.right) << c.what;
  }
}

TEST_P(MonkeyScene, IdleAnimationsOnlyWhileWaitingForTheChild) {
  MonkeyCatchBanana* g = openGame();
  ASSERT_NE(g, nullptr);
  // Short pauses between idle animations, so that one starts soon and a forbidden one would have
  // many chances to show.
  g->monkeyAnimatorTimeMin = 0.1f;
  g->monkeyAnimatorTimeMax = 0.2f;
  // A state time of zero picks out an animation that has just begun. One that started before the
  // cut may run on without failing the test.
  auto idleStarted = [g] {
    for (const auto& a : g->monkeyAnimators)
      if (a->CurrentStateName() == "monkey_idle" && a->StateTime() == 0) return true;
    return false;
  };
  ASSERT_TRUE(h.RunUntil(idleStarted, "an idle animation"));
  for (int i = 0; i < g->Places(); ++i)
    if (monkeyAt(g, i)) toggle(g, i);
  ASSERT_FALSE(HasFatalFailure());
  tap(g->scrissor.Get());
  const int round = g->Round();
  // A higher round number alone is not enough, since it changes at the catch while the next round
  // has yet to come in. The frame limit below turns a game that never gets there into a failure
  // instead of an endless loop.
  while (g->Round() == round || !g->CanClick()) {
    h.RunFrames(1);
    ASSERT_FALSE(idleStarted()) << "no fidgeting from the cut until the next round takes taps";
    ASSERT_LT(h.FramesRun(), 60 * 60 * 4);
  }
}

// A row shorter than the rounds ask for: every round still comes in, with what the row holds.
TEST_P(MonkeyScene, AShortRowIsReportedAndTheRoundsStillComeIn) {
  // openGame is not used because it waits until the first round is in, and the row has to be
  // shortened before that. All six lists are cut to the same length, as one index is used across
  // them.
  ASSERT_TRUE(h.LoadScene("cap1game3"));
  MonkeyCatchBanana* g = World::FindComponent<MonkeyCatchBanana>();
  ASSERT_NE(g, nullptr);
  for (auto* list : {&g->bananaSets, &g->bananasFalling, &g->monkeys, &g->monkeyHandsWithBananas}) list->resize(2);
  g->bananaControllers.resize(2);
  g->monkeyAnimators.resize(2);
  ASSERT_TRUE(waitForInput(g, "the first round"));
  for (int round = 2; round <= 5; ++round) {
    // Called directly to move to the next round without bunches or scissors being tapped.
    g->BananasFallDone();
    ASSERT_TRUE(h.RunUntil([g] { return g->NumberOfMonkey() > 0 && !Tweens::IsTweening(g->scrissor->transform); },
                           "round " + std::to_string(round)));
    h.RunSeconds(3.2);
    EXPECT_EQ(g->Round(), round);
    // Rounds 4 and 5 ask for 3 and 4 monkeys, but two places can show only 2. Round 2 still shows
    // its single one.
    EXPECT_EQ(count(g, monkeyAt), std::min(2, MonkeyCatchBanana::ShapeOf(round).monkeys));
    EXPECT_LE(count(g, bunchAt), 2);
  }
  EXPECT_GE(h.Log().CountLevel(LogLevel::Error), 3u) << "rounds 3 to 5 ask for more places than there are";
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyScene, ::testing::Values(7u, 20240611u));

TEST(MonkeyRounds, TheRoundTableGrowsFromOneMonkeyToFour) {
  struct Case {
    int round, monkeys, min, max;
  };
  // Rounds 0 and 6 lie outside the five of a game and get the same shape as round 1: one monkey
  // with one bunch.
  for (Case c : {Case{1, 1, 1, 1}, Case{2, 1, 2, 3}, Case{3, 2, 2, 4}, Case{4, 3, 3, 4}, Case{5, 4, 4, 4}, Case{0, 1, 1, 1},
                 Case{6, 1, 1, 1}}) {
    const auto s = MonkeyCatchBanana::ShapeOf(c.round);
    EXPECT_EQ(s.monkeys, c.monkeys) << "round " << c.round;
    EXPECT_EQ(s.bunchesMin, c.min) << "round " << c.round;
    EXPECT_EQ(s.bunchesMax, c.max) << "round " << c.round;
  }
}

}  // namespace
}  // namespace KivTest
