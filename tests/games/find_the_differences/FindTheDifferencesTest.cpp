/*
 * Plays the game of spotting differences between a left and a right picture by tapping where their
 * elements stand. A difference is an element hidden or recoloured on one side; tapping a visible
 * copy makes both sides alike, lets them pulse and closes input for a while. DifferentIndexes and
 * ChangedOnLeft are parallel lists: place d holds the element number in one and whether its left
 * copy was changed in the other. Further tests compare the draws of twelve seeds and run scenes
 * damaged in memory, where the game must log the trouble and still reach the outro.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameScenes.h"
#include "app/GameSettings.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/Fields.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "games/find_the_differences/FindTheDifferences.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;
using KivUtils::Visual::ObjectSequence;

namespace KivTest {
namespace {

const std::filesystem::path kAssets(KIV_ASSETS_DIR);

// The scene, its atlas and the captions must all be there; the tests that call this are skipped
// when one is absent.
bool contentBuilt() {
  return std::filesystem::exists(kAssets / "scenes" / "cap1game5.scene.json") &&
         std::filesystem::exists(kAssets / "Atlases" / "Differences.atlas.json") &&
         std::filesystem::exists(kAssets / "Sounds" / "captions.json");
}

// The name decides how an element can differ: with "color" in it the changed copy shows a second
// look, without it the copy is hidden.
bool isColour(const SceneObject* o) { return o->Name().find("color") != std::string::npos; }
// An element without a sequence has a single look, reported as 0, so callers can treat plain and
// coloured ones alike.
std::uint32_t lookOf(SceneObject* o) {
  auto* looks = o->Get<ObjectSequence>();
  return looks ? looks->CurrentChildIndex() : 0;
}
bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

class FindTheDifferencesScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  FindTheDifferencesScene() : GameTest("cap1game5", "Differences") { fixedSeed = GetParam(); }

  // Also null when input stays closed, so a test that gets a game can tap at once.
  FindTheDifferences* openGame() {
    if (!OpenScene()) return nullptr;
    FindTheDifferences* g = World::FindComponent<FindTheDifferences>();
    if (g && !waitForInput(g)) return nullptr;
    return g;
  }
  bool waitForInput(FindTheDifferences* g) { return h.RunUntil([g] { return g->CanClick(); }, "the pictures in place"); }
  // Aims at a place and not at an object: for a hidden copy the tap falls on whatever is visible
  // there.
  void tap(SceneObject* o) { h.Tap(Camera::Main()->WorldToScreen(o->transform.Position()).xy()); }

  // One circle lights up per find, so this is the number of differences found so far.
  static int litCircles(FindTheDifferences* g) {
    int n = 0;
    for (const auto& lit : g->circleHighlights) n += lit->ActiveSelf() ? 1 : 0;
    return n;
  }
  // An element the same on both sides (never a difference) to tap wrongly.
  static int sameElement(FindTheDifferences* g) {
    // Takes the lowest index that is not among the differences; -1 means that all elements differ.
    for (int i = 0; i < g->ElementCount(); ++i)
      if (!contains(g->DifferentIndexes(), i)) return i;
    return -1;
  }
  // The copy of difference d a child can tap: both show for a colour, only one for a missing element.
  static SceneObject* tappableCopy(FindTheDifferences* g, std::size_t d, bool preferLeft) {
    // The preferred side matters only when both copies show; a hidden copy sends the tap to the
    // other side.
    const int i = g->DifferentIndexes()[d];
    SceneObject* l = g->LeftElement(i);
    SceneObject* r = g->RightElement(i);
    if (!l->ActiveSelf()) return r;
    if (!r->ActiveSelf()) return l;
    return preferLeft ? l : r;
  }

  // Every difference: a wrong element is tapped (twice), then the difference on alternating
  // sides, with a tap on another difference during the pulse. Returns the differences found.
  int playAll(FindTheDifferences* g) {
    // The same left-hand element serves for the wrong taps of the whole run, as it is not a
    // difference at any time.
    const int wrongAt = sameElement(g);
    EXPECT_GE(wrongAt, 0);
    // ASSERT cannot be used in a function that returns a value; 0 makes the caller's comparison
    // fail instead.
    if (wrongAt < 0) return 0;
    SceneObject* wrong = g->LeftElement(wrongAt);
    // Taken once, before the first shake, so a drift that adds up over several shakes is noticed
    // too.
    const Vec3 wrongHome = wrong->transform.Position();
    for (std::size_t d = 0; d < g->DifferentIndexes().size(); ++d) {
      // Returns the finds so far: d differences were completed before this one.
      if (!waitForInput(g)) return static_cast<int>(d);
      EXPECT_EQ(litCircles(g), static_cast<int>(d));
      EXPECT_LT((wrong->transform.Position() - wrongHome).Length(), 0.001f) << "a shake ends where it began";

      const std::size_t bads = h.Log().Count("Bad click!"), goods = h.Log().Count("Good click!");
      const std::size_t badSounds = Plays("bad");
      tap(wrong);
      EXPECT_EQ(h.Log().Count("Bad click!"), bads + 1);
      EXPECT_EQ(Plays("bad"), badSounds + 1);
      EXPECT_TRUE(Tweens::IsTweening(wrong->transform)) << "a wrong element shakes";
      EXPECT_NE(World::FindPath("DifferencesBad"), nullptr);
      // The second tap comes a moment later with input still open, as CanClick confirms below, so
      // it is the once-per-find rule that keeps it quiet.
      h.RunSeconds(0.4);
      tap(wrong);
      EXPECT_EQ(h.Log().Count("Bad click!"), bads + 1) << "once until the next find";
      EXPECT_EQ(Plays("bad"), badSounds + 1);
      EXPECT_TRUE(g->CanClick());

      const int i = g->DifferentIndexes()[d];
      EXPECT_TRUE(g->StillDiffers(i)) << "difference " << d;
      // When both copies show, differences 0 and 2 are tapped on the left and 1 and 3 on the
      // right.
      SceneObject* copy = tappableCopy(g, d, d % 2 == 0);
      // Read before the tap, because the pulse grows from this size and must return to it.
      const Vec3 size = copy->transform.LocalScale();
      tap(copy);
      EXPECT_EQ(h.Log().Count("Good click!"), goods + 1) << "difference " << d;
      EXPECT_FALSE(g->CanClick());
      EXPECT_FALSE(g->StillDiffers(i)) << "the difference is undone";
      // Undone means that both copies show in look 0, whether one had been hidden or recoloured.
      EXPECT_TRUE(g->LeftElement(i)->ActiveSelf() && g->RightElement(i)->ActiveSelf());
      EXPECT_EQ(lookOf(g->LeftElement(i)), 0u);
      EXPECT_EQ(lookOf(g->RightElement(i)), 0u);
      EXPECT_EQ(litCircles(g), static_cast<int>(d) + 1);
      // After the last find there is no other difference left to tap.
      if (d + 1 < g->DifferentIndexes().size()) {
        tap(tappableCopy(g, d + 1, true));
        EXPECT_EQ(h.Log().Count("Good click!"), goods + 1) << "a tap during the pulse changes nothing";
      }
      h.RunSeconds(0.5);
      // A copy of scale 1 must be above 1.8 half a second into the pulse. The right one is
      // measured against the same size, so both copies are taken to have equal scale.
      EXPECT_GT(g->LeftElement(i)->transform.LocalScale().x, size.x * 1.8f) << "both copies pulse";
      EXPECT_GT(g->RightElement(i)->transform.LocalScale().x, size.x * 1.8f);
      // The difference is already found even if its pulse does not end in time, hence d + 1.
      if (!h.RunUntil([copy] { return !Tweens::IsTweening(copy->transform); }, "the pulse")) return static_cast<int>(d + 1);
      EXPECT_NEAR(copy->transform.LocalScale().x, size.x, 0.001f) << "and come back to their size";
      // After the last find the game goes on to its celebration, so found elements are tried only
      // between finds.
      if (d + 1 < g->DifferentIndexes().size()) {
        if (!waitForInput(g)) return static_cast<int>(d + 1);
        // Both copies are visible now. Neither tap may count as right or as wrong, although the
        // find has made wrong elements answer again.
        tap(g->LeftElement(i));
        tap(g->RightElement(i));
        EXPECT_EQ(h.Log().Count("Good click!"), goods + 1) << "a found difference answers no more";
        EXPECT_EQ(h.Log().Count("Bad click!"), bads + 1);
      }
    }
    return static_cast<int>(g->DifferentIndexes().size());
  }
};

TEST_P(FindTheDifferencesScene, PlayedFromTheMenuToTheEnd) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game5/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i5");
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach("cap1game5"));
  FindTheDifferences* g = World::FindComponent<FindTheDifferences>();
  ASSERT_NE(g, nullptr);
  // Leaves the sounds of the menu and the introduction out of the counts of 4 below.
  Audio::ClearTrace();
  ASSERT_TRUE(waitForInput(g));
  EXPECT_EQ(g->DifferencesToFind(), 4);

  EXPECT_EQ(playAll(g), 4);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Plays("good"), 4u);
  // One wrong sound per difference: the four first taps count, the four repeats do not.
  EXPECT_EQ(Plays("bad"), 4u);
  // Runs over the elements that were alike from the start as well, so one spoiled by a find would
  // show.
  for (int i = 0; i < g->ElementCount(); ++i) EXPECT_FALSE(g->StillDiffers(i)) << "element " << i;

  ASSERT_TRUE(h.RunUntil([] { return World::FindPath("DifferencesEnd") != nullptr; }, "the celebration"));
  EXPECT_EQ(Plays("fanfare"), 1u);
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 0u) << "the game ends when the celebration is over";
  ASSERT_TRUE(Reach("Outro"));
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  // Cutting 8 characters takes off "Loading:" and leaves the scene name.
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game5", "Outro", "Interface"}));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
}

TEST_P(FindTheDifferencesScene, PlayedAgainFromTheOutroSpeaksItsIntroductionAgainOnTheButton) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game5/Normal"));
  ASSERT_TRUE(Reach("cap1game5"));
  // The first pass comes from the menu, the second from the replay button. The log is not cleared
  // between them, so the closing line is expected game + 1 times.
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game5"));
    }
    FindTheDifferences* g = World::FindComponent<FindTheDifferences>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(waitForInput(g));
    // The introduction may already have been spoken on the way here; with the trace cleared, only
    // the one started by the button is counted.
    Audio::ClearTrace();
    ASSERT_TRUE(h.TapObject("SayAgain/Button"));
    EXPECT_EQ(Plays("c1i5"), 1u) << "game " << game;
    EXPECT_EQ(playAll(g), 4);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Reach("Outro"));
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), static_cast<std::size_t>(game + 1));
  }
}

// A missing element can only be found on the copy that shows it; a recoloured one on either.
TEST_P(FindTheDifferencesScene, EitherVisibleCopyOfADifferenceCounts) {
  FindTheDifferences* g = openGame();
  ASSERT_NE(g, nullptr);
  for (std::size_t d = 0; d < g->DifferentIndexes().size(); ++d) {
    ASSERT_TRUE(waitForInput(g));
    const int i = g->DifferentIndexes()[d];
    // Sorts the two copies by role, since the side that was changed is drawn for each difference.
    SceneObject* changed = g->ChangedOnLeft()[d] ? g->LeftElement(i) : g->RightElement(i);
    SceneObject* kept = g->ChangedOnLeft()[d] ? g->RightElement(i) : g->LeftElement(i);
    const std::size_t goods = h.Log().Count("Good click!"), bads = h.Log().Count("Bad click!");
    if (isColour(changed)) {
      EXPECT_TRUE(changed->ActiveSelf());
      EXPECT_EQ(lookOf(changed), 1u);
      EXPECT_EQ(lookOf(kept), 0u);
      // Even places tap the changed copy and odd ones the kept copy, so that both kinds of tap can
      // occur in one run.
      tap(d % 2 == 0 ? changed : kept);
    } else {
      EXPECT_FALSE(changed->ActiveSelf()) << "the changed copy is hidden";
      tap(changed);  // where it would stand: only the picture, which takes no taps
      // Nothing at all may be logged: the tap is neither a find nor a mistake, and the difference
      // stays open for the next tap.
      EXPECT_EQ(h.Log().Count("Good click!"), goods);
      EXPECT_EQ(h.Log().Count("Bad click!"), bads);
      tap(kept);
    }
    EXPECT_EQ(h.Log().Count("Good click!"), goods + 1) << changed->Name();
    // Holds for both kinds: a recoloured copy was visible before, a hidden one appears with the
    // find.
    EXPECT_TRUE(changed->ActiveSelf());
    EXPECT_FALSE(g->StillDiffers(i));
  }
}

// Three tests with two seeds give six runs.
INSTANTIATE_TEST_SUITE_P(Seeds, FindTheDifferencesScene, ::testing::Values(5u, 20240611u));

// Each game draws its picture, its differences and their sides anew: four distinct elements, one
// copy of each changed, the others alike.
TEST_F(MenuTest, FindTheDifferencesDrawsDistinctDifferencesAnewEachGame) {
  if (!contentBuilt()) GTEST_SKIP() << "content not built";
  Paths::OverrideAssets(KIV_ASSETS_DIR);
  std::set<int> pictures;
  // The lists keep their order, so the same four elements in another order make a new draw.
  std::set<std::vector<int>> draws;
  std::set<bool> sides;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    Random::Seed(seed);
    ASSERT_TRUE(h.LoadScene("cap1game5"));
    // One frame runs before the draw is read, few enough that the pictures are still coming in, as
    // the check at the end of the loop expects.
    h.RunFrames(1);
    FindTheDifferences* g = World::FindComponent<FindTheDifferences>();
    ASSERT_NE(g, nullptr);
    pictures.insert(g->SetIndex());
    const auto& chosen = g->DifferentIndexes();
    ASSERT_EQ(chosen.size(), 4u) << "seed " << seed;
    EXPECT_EQ(std::set<int>(chosen.begin(), chosen.end()).size(), 4u) << "seed " << seed;
    for (int i = 0; i < g->ElementCount(); ++i) {
      // Works in both directions: a chosen element must differ, and one not chosen must not.
      EXPECT_EQ(g->StillDiffers(i), contains(chosen, i)) << "seed " << seed << ", element " << i;
      if (!contains(chosen, i)) continue;
      // Sides are stored by place in the draw, not by element number: in a draw of {5, 2, 7, 0},
      // element 7 has d = 2.
      const std::size_t d = static_cast<std::size_t>(std::find(chosen.begin(), chosen.end(), i) - chosen.begin());
      SceneObject* changed = g->ChangedOnLeft()[d] ? g->LeftElement(i) : g->RightElement(i);
      SceneObject* kept = g->ChangedOnLeft()[d] ? g->RightElement(i) : g->LeftElement(i);
      EXPECT_TRUE(kept->ActiveSelf());
      EXPECT_EQ(lookOf(kept), 0u);
      EXPECT_TRUE(isColour(changed) ? lookOf(changed) == 1 : !changed->ActiveSelf()) << changed->Name();
      sides.insert(g->ChangedOnLeft()[d]);
    }
    EXPECT_FALSE(g->CanClick()) << "no taps while the pictures come in";
    draws.insert(chosen);
  }
  // The twelve seeds must together bring up all three pictures and, in the next check, changes on
  // both sides.
  EXPECT_EQ(pictures, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(sides, (std::set<bool>{false, true}));
  EXPECT_GT(draws.size(), 4u) << "the differences change from game to game";
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
}

// A scene short of what the game needs still plays to its end, with a clear line in the log.
TEST_F(MenuTest, FindTheDifferencesPlaysAFaultyScene) {
  if (!contentBuilt()) GTEST_SKIP() << "content not built";
  Paths::OverrideAssets(KIV_ASSETS_DIR);
  std::ifstream file(kAssets / "scenes" / "cap1game5.scene.json");
  std::stringstream text;
  text << file.rdbuf();
  // Parsed once and left untouched; each case damages a copy of its own.
  const Json original = Json::parse(text.str());
  // Returns a reference into the scene, so the cases edit it in place. It counts on the game being
  // the second component of the object named Game, and throws when there is no such object.
  auto gameOf = [](Json& scene) -> Json& {
    for (auto& o : scene["objects"])
      if (o["name"] == "Game") return o["components"][1];
    throw std::logic_error("no game");
  };

  // `logged` is a part of the expected log text at the given level, and `differences` is how many
  // the game should still offer.
  struct Case {
    const char* what;
    std::function<void(Json&)> spoil;
    const char* logged;
    int differences;
    LogLevel level = LogLevel::Error;
  };
  // Every element with two colours keeps only its own look.
  std::function<void(Json&)> oneLook = [&oneLook](Json& o) {
    // Scene data nests arrays and objects, so both are walked. Capturing the function by reference
    // is what lets it call itself.
    if (o.is_array()) {
      for (auto& e : o) oneLook(e);
      return;
    }
    if (!o.is_object()) return;
    // An object without a name counts as having an empty one, so it is passed over without an
    // error.
    if (o.value("name", "").find("color") != std::string::npos)
      for (auto& c : o["components"])
        if (c["type"] == "ObjectSequence") c["children"].erase(1);
    // Goes down into the children after the object itself; one without children ends the walk.
    if (o.contains("children")) oneLook(o["children"]);
  };
  const std::vector<Case> cases{
      {"two elements for four circles",
       [&](Json& s) {
         // Erasing from place 2 onwards leaves elements 0 and 1, so only two differences are
         // possible.
         for (const char* side : {"leftSideImages", "rightSideImages"})
           for (auto& row : gameOf(s)[side]) row["elements"].erase(row["elements"].begin() + 2, row["elements"].end());
       },
       "the extra circles stay hidden", 2},
      {"a right side with fewer elements",
       [&](Json& s) {
         // Five elements remain on the right, still enough for four differences.
         for (auto& row : gameOf(s)["rightSideImages"]) row["elements"].erase(row["elements"].begin() + 5, row["elements"].end());
       },
       "playing the first 5", 4},
      {"no pictures at all for one list", [&](Json& s) { gameOf(s)["rightSideImages"].erase(2); }, "playing the pictures that have both", 4},
      {"right elements listed from another picture",
       [&](Json& s) {
         Json& rows = gameOf(s)["rightSideImages"];
         // The copy is needed because the rows are overwritten in turn: the last one takes from
         // row 0, which by then holds elements of row 1.
         const Json before = rows;
         // With three rows, row 0 takes its first three elements from row 1, row 1 from row 2 and
         // row 2 from row 0.
         for (std::size_t r = 0; r < rows.size(); ++r)
           for (std::size_t e = 0; e < 3; ++e) rows[r]["elements"][e] = before[(r + 1) % rows.size()]["elements"][e];
       },
       "is not in the picture shown", 4},
      {"elements with one colour only", [&](Json& s) { oneLook(s["objects"]); }, "has no second colour; it is hidden instead", 4,
       LogLevel::Warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json scene = original;
    c.spoil(scene);
    // The damaged text stands in for the scene file under the same name until it is unregistered
    // after the loop.
    Scenes::RegisterText("cap1game5", scene.dump());
    Random::Seed(3);
    // Drops the closing line and the errors of the case before, so the checks below see this case
    // alone.
    h.Log().Clear();
    ASSERT_TRUE(h.LoadScene("cap1game5"));
    h.RunFrames(1);
    FindTheDifferences* g = World::FindComponent<FindTheDifferences>();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(h.Log().Has(c.level, c.logged));
    ASSERT_EQ(g->DifferencesToFind(), c.differences);
    int shown = 0;
    // Circles beyond the number of differences stay hidden, two of the four in the first case.
    for (const auto& circle : g->circles) shown += circle->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shown, c.differences) << "one circle per difference";
    for (std::size_t d = 0; d < g->DifferentIndexes().size(); ++d) {
      // Input closes after a find, so each tap has to wait until it opens again.
      ASSERT_TRUE(h.RunUntil([g] { return g->CanClick(); }, "input"));
      const int i = g->DifferentIndexes()[d];
      SceneObject* l = g->LeftElement(i);
      // A difference hides at most one of its copies, so when the left one is hidden the right one
      // can be tapped.
      h.Tap(Camera::Main()->WorldToScreen((l->ActiveSelf() ? l : g->RightElement(i))->transform.Position()).xy());
    }
    ASSERT_TRUE(Reach("Outro"));
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  }
  // Gives the name back to the real scene for tests that run later in the same process.
  Scenes::Unregister("cap1game5");
}

}  // namespace
}  // namespace KivTest
