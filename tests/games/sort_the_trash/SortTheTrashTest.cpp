/*
 * Plays the trash sorting scene through simulated taps on the wheel and checks where each piece
 * ends up. The helpers build on each other: a single turn, turns to a chosen position, one burst
 * or one sorted piece, and finally a whole game. Positions come from the game component, while
 * outcomes are counted in the log and the sound trace, so helpers note the counts before they act.
 * A piece keeps rising while frames run, so the wheel has to be in place before it reaches the
 * top. The last test checks the matching of names without a scene.
 */
#include <algorithm>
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
#include "games/sort_the_trash/SortTheTrash.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"

using namespace Engine;

namespace KivTest {
namespace {

class TrashScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so the seed can already be
  // read here.
  TrashScene() : GameTest("cap1game12", "Trash") { fixedSeed = GetParam(); }
  SortTheTrash* openGame() {
    if (!OpenScene()) return nullptr;
    return World::FindComponent<SortTheTrash>();
  }
  void tapWheel(SortTheTrash* g) { h.Tap(Camera::Main()->WorldToScreen(g->rotateWheel->transform.Position()).xy()); }
  // One turn of the wheel, answered when it stands still.
  void turn(SortTheTrash* g) {
    // The index moves on at the tap itself, not when the turn is finished, so it is compared
    // before any frame is awaited. With four positions, index 3 would go to (3 + 1) % 4 = 0.
    const int before = g->RotateWheelIndex();
    const std::size_t clicks = Plays("wheel");
    tapWheel(g);
    ASSERT_EQ(g->RotateWheelIndex(), (before + 1) % static_cast<int>(g->rotateWheelAngles.size()));
    EXPECT_EQ(Plays("wheel"), clicks + 1);
    tapWheel(g);  // while it turns: nothing
    EXPECT_EQ(g->RotateWheelIndex(), (before + 1) % static_cast<int>(g->rotateWheelAngles.size()));
    // The second condition is needed because the piece may reach the top during the turn; taps are
    // then refused and waiting for CanClick alone could outlast this piece.
    ASSERT_TRUE(h.RunUntil([g] { return g->CanClick() || !g->Rising(); }, "the wheel turning"));
  }
  // The wheel turns one way only, so a position just behind is reached by going all the way round.
  // The loop also ends, without a failure, once the piece stops rising; callers that need the
  // position must check it afterwards.
  void turnTo(SortTheTrash* g, int index) {
    while (g->RotateWheelIndex() != index && g->Rising()) {
      turn(g);
      if (HasFatalFailure()) return;
    }
  }
  // The position after the right one, wrapped round; it is wrong as long as the wheel has at least
  // two positions.
  int wrongIndex(SortTheTrash* g) const {
    return (g->ArrowIndex() + 1) % static_cast<int>(g->rotateWheelAngles.size());
  }
  // The count passed in must be taken before the current piece is finished, otherwise this waits
  // for one piece too many.
  void waitForPiece(SortTheTrash* g, int pieces) {
    ASSERT_TRUE(h.RunUntil([g, pieces] { return g->Pieces() > pieces; }, "the next piece"));
  }
  // A piece sent the wrong way bursts and is replaced at once, without counting.
  void burstOne(SortTheTrash* g) {
    // Noted before the wheel turns, because turning runs frames in which the piece moves on.
    const int asked = g->Asked(), pieces = g->Pieces();
    turnTo(g, wrongIndex(g));
    // A fatal assertion only leaves the function it stands in, so each caller has to ask for it
    // and return by itself.
    if (HasFatalFailure()) return;
    const std::size_t bads = h.Log().Count("Bad!");
    ASSERT_TRUE(h.RunUntil([g, pieces] { return g->Pieces() > pieces; }, "the burst"));
    EXPECT_EQ(h.Log().Count("Bad!"), bads + 1);
    EXPECT_EQ(g->Asked(), asked);
    EXPECT_TRUE(g->trash->Object().ActiveSelf()) << "a new piece comes at once";
  }
  // A piece steered to its can; during the blink or, with turnDuringRise, while it rises.
  void sortOne(SortTheTrash* g, bool turnDuringRise) {
    // The arrow is kept in a local because the next piece brings its own, while the checks below
    // are about this one.
    const int asked = g->Asked(), pieces = g->Pieces(), can = g->ArrowIndex();
    EXPECT_EQ(g->CanOf(g->TrashKind()), can) << "the piece above a can is one of its kinds";
    EXPECT_NEAR(g->trash->transform().Position().x, g->blinkingArrows[static_cast<std::size_t>(can)]->transform.Position().x,
                1e-3f);
    if (turnDuringRise) {
      // Waiting for a rise of 0.3 puts the first tap after the blink, when the piece is already
      // moving.
      const float startY = g->trash->transform().Position().y;
      ASSERT_TRUE(h.RunUntil([&] { return g->trash->transform().Position().y > startY + 0.3f; }, "the piece rising"));
    }
    turnTo(g, can);
    if (HasFatalFailure()) return;
    // turnTo gives up quietly when the rise ends, so this tells a wheel that came too late from a
    // piece sorted wrongly.
    ASSERT_EQ(g->RotateWheelIndex(), can) << "reached before the top";
    ASSERT_TRUE(h.RunUntil([g] { return !g->Rising(); }, "the piece at the top"));
    // Taps while it drops change nothing.
    const int wheel = g->RotateWheelIndex();
    tapWheel(g);
    EXPECT_EQ(g->RotateWheelIndex(), wheel);
    const std::size_t goods = h.Log().Count("Good click!");
    ASSERT_TRUE(h.RunUntil([&] { return h.Log().Count("Good click!") > goods; }, "the piece in its can"));
    EXPECT_NEAR(g->trash->transform().Position().x, g->trashCans[static_cast<std::size_t>(can)]->transform.Position().x, 1e-3f);
    // No piece follows the last one, so waiting for it would time out. With ten to sort, the tenth
    // has asked = 9, and 9 + 1 < 10 is false.
    if (asked + 1 < g->toAsk) {
      waitForPiece(g, pieces);
      EXPECT_EQ(g->Asked(), asked + 1);
      EXPECT_EQ(g->RotateWheelIndex(), wheel) << "the wheel stays where it was";
    }
  }
  void playGame(SortTheTrash* g) {
    for (int n = 0; n < g->toAsk; ++n) {
      // In a game of ten this bursts a piece before n = 0, 4 and 8, which gives the three pops the
      // full game test expects. The wheel is turned during the rise for n = 1, 4 and 7.
      if (n % 4 == 0) {
        burstOne(g);
        if (HasFatalFailure()) return;
      }
      sortOne(g, n % 3 == 1);
      if (HasFatalFailure()) return;
    }
  }
};

TEST_P(TrashScene, PlayedFromTheMenuToTheEnd) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game12/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i12");
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach("cap1game12"));
  SortTheTrash* g = World::FindComponent<SortTheTrash>();
  ASSERT_NE(g, nullptr);
  // Drops the sounds of the menu and the introduction, so the counts below cover the game alone.
  Audio::ClearTrace();
  playGame(g);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(h.Log().Count("Good click!"), 10u);
  EXPECT_EQ(Plays("good"), 10u);
  EXPECT_EQ(Plays("pop"), 3u);
  ASSERT_TRUE(h.RunUntil([] { return World::FindPath("TrashEnd") != nullptr; }, "the celebration"));
  EXPECT_EQ(Plays("fanfare"), 1u);
  EXPECT_EQ(g->Asked(), 10);
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 0u);
  ASSERT_TRUE(Reach("Outro"));
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  // "Loading:" has eight characters, so substr(8) leaves just the scene name.
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game12", "Outro", "Interface"}));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
}

TEST_P(TrashScene, PlayedAgainFromTheOutro) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game12/Normal"));
  ASSERT_TRUE(Reach("cap1game12"));
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game12"));
    }
    SortTheTrash* g = World::FindComponent<SortTheTrash>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Asked(), 0);
    EXPECT_EQ(g->RotateWheelIndex(), 1) << "a new game starts at wheel position 1";
    playGame(g);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Reach("Outro"));
    // The log is kept across both games, so the total is 1 after the first and 2 after the replay.
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), static_cast<std::size_t>(game + 1));
  }
}

// Only where the wheel points when the piece reaches the top counts.
TEST_P(TrashScene, OnlyTheWheelAtTheTopCounts) {
  SortTheTrash* g = openGame();
  ASSERT_NE(g, nullptr);
  const int n = static_cast<int>(g->rotateWheelAngles.size());
  // Past the right place and on: wrong at the top.
  turnTo(g, g->ArrowIndex());
  ASSERT_FALSE(HasFatalFailure());
  // One position too far, with the piece still rising: having been right earlier must not count.
  turn(g);
  ASSERT_FALSE(HasFatalFailure());
  const int pieces = g->Pieces();
  waitForPiece(g, pieces);
  EXPECT_EQ(h.Log().Count("Bad!"), 1u);
  EXPECT_EQ(g->Asked(), 0);
  // Once at the top, a turn no longer changes the outcome.
  turnTo(g, g->ArrowIndex());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(h.RunUntil([g] { return !g->Rising(); }, "the piece at the top"));
  tapWheel(g);
  // The tap comes after the rise has ended, so the wheel must still stand at the can.
  EXPECT_EQ(g->RotateWheelIndex(), g->ArrowIndex());
  ASSERT_TRUE(h.RunUntil([g] { return g->Asked() == 1; }, "the piece in its can"));
  EXPECT_EQ(h.Log().Count("Bad!"), 1u);
  EXPECT_LT(g->RotateWheelIndex(), n);
}

// Every kind has a can, and every can gets all of its kinds in time.
TEST_P(TrashScene, EveryCanGetsItsOwnKinds) {
  SortTheTrash* g = openGame();
  ASSERT_NE(g, nullptr);
  const int kinds = static_cast<int>(g->trash->children.size());
  for (int k = 0; k < kinds; ++k) {
    const int can = g->CanOf(k);
    ASSERT_GE(can, 0) << g->trash->children[static_cast<std::size_t>(k)]->Name();
    EXPECT_EQ(SortTheTrash::CanKeyOf(g->trashCans[static_cast<std::size_t>(can)]->Name()),
              SortTheTrash::KindKeyOf(g->trash->children[static_cast<std::size_t>(k)]->Name()));
  }
  std::set<int> shown, arrows;
  // StartGame draws a new piece each time and no frames run in between, so the start position can
  // be checked before the piece moves.
  for (int n = 0; n < 40; ++n) {
    g->StartGame();
    shown.insert(g->TrashKind());
    arrows.insert(g->ArrowIndex());
    EXPECT_EQ(g->CanOf(g->TrashKind()), g->ArrowIndex());
    // A piece starts two units above its arrow. Both sides are cut to hundredths: an arrow at y =
    // -4.5 would give -250 on each.
    EXPECT_EQ(static_cast<int>(g->trash->Object().transform.Position().y * 100),
              static_cast<int>((g->blinkingArrows[static_cast<std::size_t>(g->ArrowIndex())]->transform.Position().y + 2) * 100));
  }
  // Forty draws have to bring up every kind and every arrow, so a kind that is never drawn fails
  // here.
  EXPECT_EQ(static_cast<int>(shown.size()), kinds);
  EXPECT_EQ(arrows.size(), g->blinkingArrows.size());
}

INSTANTIATE_TEST_SUITE_P(Seeds, TrashScene, ::testing::Values(7u, 20240611u));

// The cases cover differing case, extra words after the material, different materials, and names
// that lack a part.
TEST(TrashRules, KindsAndCansAreMatchedByTheirNames) {
  struct Case {
    const char* kind;
    const char* can;
    bool match;
  };
  for (Case c : {Case{"paper_Newspaper", "Can_paper", true}, Case{"PAPER_box", "can_Paper_blue", true},
                 Case{"glass_Jar", "Can_paper", false}, Case{"food", "Can_food", true}, Case{"food_Apple", "Can", false},
                 Case{"_x", "Can_", false}}) {
    const std::string k = SortTheTrash::KindKeyOf(c.kind), n = SortTheTrash::CanKeyOf(c.can);
    // Two empty keys would compare equal, so an empty kind key is ruled out before the comparison.
    EXPECT_EQ(!k.empty() && k == n, c.match) << c.kind << " / " << c.can;
  }
}

}  // namespace
}  // namespace KivTest
