/*
 * Drives the animal-and-home matching game with simulated taps and checks selections, sounds, log
 * lines and scene order, then tests two of its static rules without a scene. A scene test opens
 * the game, waits until the pieces stand still, and taps an animal and a home whose names share a
 * key. The helpers read live game state, while counts come from the log and the audio trace. Both
 * of those pile up, so tests clear them, take a count beforehand or expect running totals. Taps
 * are aimed at current positions, so a set has to be at rest before play on it begins.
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
#include "games/animal_homes/AnimalHomes.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;
using KivUtils::Visual::ObjectSequence;

namespace KivTest {
namespace {

// The content's game scene, with the real loading screen; runs with the seed given.
class AnimalHomesScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  // The seed is handed over in the constructor, so it is in place before a test body opens a scene
  // and shuffles begin.
  AnimalHomesScene() : GameTest("cap1game2", "Homes") { fixedSeed = GetParam(); }

  // Opens the game scene directly and waits for its first set to stand still.
  AnimalHomes* openGame() {
    // Null means that the scene did not open or has no game component, so callers assert on the
    // result before using it.
    if (!OpenScene()) return nullptr;
    AnimalHomes* g = World::FindComponent<AnimalHomes>();
    if (g) waitForSet(g);
    return g;
  }
  bool waitForSet(AnimalHomes* g) {
    // Open clicks alone are not enough: tap() aims at the place an object has at that moment, so a
    // piece still sliding could leave the touched spot. Both lists are searched and a single
    // running tween keeps the wait going.
    return h.RunUntil(
        [g] {
          if (!g->CanClick()) return false;
          for (auto* list : {&g->animals, &g->holes})
            for (const auto& s : *list)
              if (Tweens::IsTweening(&s.Get()->Object())) return false;
          return true;
        },
        "a set standing still");
  }
  // Waits for a count strictly above matchedBefore. Loops pass the animal's index within its set,
  // so the third animal (index 2) waits for a count of 3.
  bool waitForJump(AnimalHomes* g, int matchedBefore) {
    return h.RunUntil([g, matchedBefore] { return g->AnimalsMatched() > matchedBefore; }, "an animal in its home");
  }
  void tap(ObjectSequence* s) {
    // The position is projected anew for each tap, so an animal that has moved along with its home
    // is still hit.
    Vec3 screen = Camera::Main()->WorldToScreen(s->transform().Position());
    h.Tap(screen.xy());
  }
  static ObjectSequence* homeOf(AnimalHomes* g, ObjectSequence* animal) {
    // Pairs are found by name key, not by list index: an animal and its home need not share an
    // index. Null if no home has the key.
    for (const auto& home : g->holes)
      if (AnimalHomes::KeyOf(home.Get()->Object().Name()) == AnimalHomes::KeyOf(animal->Object().Name())) return home.Get();
    return nullptr;
  }
  static ObjectSequence* otherHome(AnimalHomes* g, ObjectSequence* animal, int which = 0) {
    // The && skips the countdown for the right home, so `which` counts wrong homes only. With
    // three homes, 0 gives the first wrong one, 1 the second, and 2 gives null.
    for (const auto& home : g->holes)
      if (home.Get() != homeOf(g, animal) && which-- == 0) return home.Get();
    return nullptr;
  }
  static ObjectSequence* animal(AnimalHomes* g, int i) { return g->animals[static_cast<std::size_t>(i)].Get(); }
  // The tables are indexed by the animal's place in the set first and by the set's type second, so
  // the same i means another object once the set changes.
  static SceneObject* shown(const std::vector<AnimalHomes::SceneObjects>& table, AnimalHomes* g, int i) {
    return table[static_cast<std::size_t>(i)][g->AnimalTypeIndex()].Get();
  }
  // Three sets with wrong and right taps, animal first and home first, and taps during each jump.
  void playAllSets(AnimalHomes* g, std::set<int>& setsShown) {
    // The assertions here leave only this helper, so callers must check HasFatalFailure()
    // afterwards. Each round makes two "Bad click!" lines: one from animal 0 with a wrong home,
    // one from animal 2 offered to the home of animal 1. The last animal has no waiting neighbour
    // left to be wrong with.
    for (int round = 0; round < 3; ++round) {
      // The caller has already waited for the first set; later ones have to settle after the
      // previous round.
      if (round > 0) {
        ASSERT_TRUE(waitForSet(g));
      }
      setsShown.insert(g->AnimalTypeIndex());
      for (int i = 0; i < 3; ++i) {
        ObjectSequence* a = animal(g, i);
        ObjectSequence* home = homeOf(g, a);
        ASSERT_NE(home, nullptr);
        if (i == 0) {
          // Animal first: a wrong home twice sounds once, then the right home.
          tap(a);
          EXPECT_EQ(g->AnimalSelected(), a);
          EXPECT_TRUE(shown(g->animalHighlights, g, 0)->ActiveSelf());
          // The repeated tap on the same wrong home must add neither a log line nor a sound, which
          // the totals in the calling test confirm.
          tap(otherHome(g, a));
          tap(otherHome(g, a));
          tap(home);
        } else {
          // Home first: the animal still waiting beside it is wrong, then the right one.
          tap(home);
          EXPECT_EQ(g->HoleSelected(), home);
          if (i == 1) tap(animal(g, 2));
          tap(a);
        }
        EXPECT_FALSE(g->CanClick()) << "round " << round << " animal " << i;
        // Taps during the jump change nothing.
        const std::size_t clicks = Plays("click");
        const std::size_t bads = h.Log().Count("Bad click!");
        for (const auto& other : g->animals)
          if (other.Get() != a) tap(other.Get());
        EXPECT_EQ(g->AnimalSelected(), nullptr);
        EXPECT_EQ(Plays("click"), clicks);
        EXPECT_EQ(h.Log().Count("Bad click!"), bads);
        ASSERT_TRUE(waitForJump(g, i));
        EXPECT_TRUE(a->transform().IsChildOf(&home->transform())) << "the animal moves with its home";
        EXPECT_TRUE(shown(g->animalSmileys, g, i)->ActiveSelf());
      }
    }
  }
  // The layers the game played a clip on.
  static std::set<std::string> layersOf(const std::string& clip) {
    // Comparing the result with a one-element set proves two things: the clip was found, and on no
    // other layer. A clip that is not among the audibles gives an empty set.
    std::set<std::string> layers;
    for (const auto& s : KivUtils::Sound::SoundManager::getInstance()->PersistentAudibles())
      if (s->Name() == clip) layers.insert(s->Sound()->ParentLayer()->Name());
    return layers;
  }
};

// From the main menu through the introduction, three sets with wrong and right taps, the
// celebration and the closing scene, back to the menu.
TEST_P(AnimalHomesScene, PlayedFromTheMenuToTheEnd) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game2/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i2");
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach("cap1game2"));
  AnimalHomes* g = World::FindComponent<AnimalHomes>();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(waitForSet(g));
  // Clearing here leaves out sounds from the menu and the introduction, so the counts below belong
  // to the three sets alone.
  Audio::ClearTrace();

  std::set<int> setsShown;
  playAllSets(g, setsShown);
  // A failed ASSERT inside playAllSets does not end this test, so it is stopped here before the
  // totals are compared.
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(setsShown.size(), 3u) << "no set repeats within a game";
  // Three rounds of three animals make nine right pairs.
  EXPECT_EQ(Plays("good"), 9u);
  EXPECT_EQ(h.Log().Count("Bad click!"), 3u * 2);
  EXPECT_EQ(Plays("bad"), 3u * 2);
  ASSERT_TRUE(h.RunUntil([] { return World::FindPath("AnimalHomesEnd") != nullptr; }, "the celebration"));
  EXPECT_EQ(Plays("fanfare"), 1u);
  const std::set<std::string> sfx{"SFX"};
  for (const char* clip : {"good", "bad", "click", "fanfare"}) EXPECT_EQ(layersOf(clip), sfx) << clip;
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 0u) << "the game ends when the celebration is over";
  ASSERT_TRUE(Reach("Outro"));
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  // The prefix is eight characters long, so "Loading:Intro" leaves "Intro".
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game2", "Outro", "Interface"}));
}

// As often as one likes: played again from the closing scene, each time a fresh game.
TEST_P(AnimalHomesScene, PlayedAgainFromTheOutro) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game2/Normal"));
  ASSERT_TRUE(Reach("cap1game2"));
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game2"));
    }
    AnimalHomes* g = World::FindComponent<AnimalHomes>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(waitForSet(g));
    EXPECT_EQ(g->AnimalsMatched(), 0);
    std::set<int> setsShown;
    playAllSets(g, setsShown);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(setsShown.size(), 3u);
    ASSERT_TRUE(Reach("Outro"));
    // The log is kept between the two games, so the total is 1 after the first and 2 after the
    // second.
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), static_cast<std::size_t>(game + 1));
  }
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
}

TEST_P(AnimalHomesScene, SelectingAgainOrElsewhereMovesTheSelectionAndForgetsWrongTaps) {
  AnimalHomes* g = openGame();
  ASSERT_NE(g, nullptr);
  ObjectSequence* a0 = animal(g, 0);
  ObjectSequence* a1 = animal(g, 1);
  ObjectSequence* wrong = otherHome(g, a0);
  // One tap and the state expected right after it; a null pointer stands for nothing selected.
  struct Step {
    ObjectSequence* tapped;
    ObjectSequence* animalSelected;
    ObjectSequence* holeSelected;
    std::size_t bad;  // "Bad click!" so far
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // All cases run in one scene, so each must end with nothing selected or the next would start
  // wrongly. In "deselecting forgets the wrong animal" the count goes 0, 1, 1, 1, 2, 2: tapping
  // the home off and on again makes the same wrong animal count a second time.
  const Case cases[] = {
      {"the same animal twice deselects it", {{a0, a0, nullptr, 0}, {a0, nullptr, nullptr, 0}}},
      {"another animal takes the selection", {{a0, a0, nullptr, 0}, {a1, a1, nullptr, 0}, {a1, nullptr, nullptr, 0}}},
      {"a wrong animal twice sounds once", {{wrong, nullptr, wrong, 0}, {a0, nullptr, wrong, 1}, {a0, nullptr, wrong, 1},
                                             {wrong, nullptr, nullptr, 1}}},
      {"deselecting forgets the wrong animal",
       {{wrong, nullptr, wrong, 0}, {a0, nullptr, wrong, 1}, {wrong, nullptr, nullptr, 1}, {wrong, nullptr, wrong, 1},
        {a0, nullptr, wrong, 2}, {wrong, nullptr, nullptr, 2}}},
      {"another home forgets it too",
       {{wrong, nullptr, wrong, 0}, {a0, nullptr, wrong, 1}, {otherHome(g, a0, 1), nullptr, otherHome(g, a0, 1), 1},
        {wrong, nullptr, wrong, 1}, {a0, nullptr, wrong, 2}, {wrong, nullptr, nullptr, 2}}},
  };
  for (const Case& c : cases) {
    h.Log().Clear();
    Audio::ClearTrace();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      tap(s.tapped);
      EXPECT_EQ(g->AnimalSelected(), s.animalSelected) << c.what << ", step " << i;
      EXPECT_EQ(g->HoleSelected(), s.holeSelected) << c.what << ", step " << i;
      EXPECT_EQ(h.Log().Count("Bad click!"), s.bad) << c.what << ", step " << i;
    }
    // Every logged bad click must have had exactly one sound, so the last step's count is also the
    // number of plays.
    EXPECT_EQ(Plays("bad"), c.steps.back().bad) << c.what;
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(shown(g->animalHighlights, g, i)->ActiveSelf()) << c.what;
      EXPECT_FALSE(shown(g->holeHighlights, g, i)->ActiveSelf()) << c.what;
    }
    EXPECT_TRUE(g->CanClick());
  }
}

TEST_P(AnimalHomesScene, AnAnimalInItsHomeTakesNoMoreTaps) {
  AnimalHomes* g = openGame();
  ASSERT_NE(g, nullptr);
  ObjectSequence* a = animal(g, 0);
  tap(a);
  tap(homeOf(g, a));
  ASSERT_TRUE(waitForJump(g, 0));
  // Cleared after the jump, so the click and "good" of the pairing do not spoil the zero expected
  // below.
  Audio::ClearTrace();
  tap(a);
  tap(homeOf(g, a));
  // Time passes before the checks, so a jump or sound that started late would be noticed too.
  h.RunSeconds(2.5);
  EXPECT_EQ(g->AnimalsMatched(), 1);
  EXPECT_EQ(g->AnimalSelected(), nullptr);
  EXPECT_EQ(g->HoleSelected(), nullptr);
  EXPECT_EQ(Plays("click") + Plays("good"), 0u);
}

TEST_P(AnimalHomesScene, ShufflesNeverPutEveryAnimalBelowItsOwnHome) {
  AnimalHomes* g = openGame();
  ASSERT_NE(g, nullptr);
  // Compares x only, with a small tolerance, because an animal and its home stand at different
  // heights.
  auto below = [g](int i) {
    return std::abs(animal(g, i)->transform().Position().x - homeOf(g, animal(g, i))->transform().Position().x) < 0.01f;
  };
  // A single animal below its own home is allowed; only all three together are not. If the two
  // rows were shuffled evenly and never redrawn, one shuffle in six would match, and 60 in a row
  // without a match would happen about twice in 100,000 runs.
  for (int n = 0; n < 60; ++n) {
    g->RandomizePositions();
    EXPECT_FALSE(below(0) && below(1) && below(2)) << "shuffle " << n;
  }
}

TEST_P(AnimalHomesScene, EveryOneOfFourSetsComesOnceInFourRounds) {
  AnimalHomes* g = openGame();
  ASSERT_NE(g, nullptr);
  // Raised before any set is finished, so the game goes on past its usual number of rounds. Four
  // different indices in four rounds leave no room for a repeat.
  g->roundsToAsk = 4;
  std::set<int> sets;
  for (int round = 0; round < 4; ++round) {
    ASSERT_TRUE(waitForSet(g));
    sets.insert(g->AnimalTypeIndex());
    for (int i = 0; i < 3; ++i) {
      tap(homeOf(g, animal(g, i)));
      tap(animal(g, i));
      ASSERT_TRUE(waitForJump(g, i));
    }
  }
  EXPECT_EQ(sets.size(), 4u);
  EXPECT_TRUE(Reach("Outro"));
}

TEST_P(AnimalHomesScene, IdleAnimationsOnlyForWaitingAnimalsThatAreNotSelected) {
  AnimalHomes* g = openGame();
  ASSERT_NE(g, nullptr);
  // Short pauses make idle animations frequent enough to be counted within the frames run below.
  g->animalAnimatorTimeMin = 0.1f;
  g->animalAnimatorTimeMax = 0.2f;
  ObjectSequence* homed = animal(g, 0);
  tap(homed);
  tap(homeOf(g, homed));
  ASSERT_TRUE(waitForJump(g, 0));
  tap(animal(g, 1));
  ASSERT_EQ(g->AnimalSelected(), animal(g, 1));
  // The three animators stand for the three states: already home, selected, and waiting. They are
  // looked up with the current set's type, which stays the same as long as the set is not
  // completed.
  auto* homedAnimator = g->animalAnimators[0][g->AnimalTypeIndex()].Get();
  auto* selectedAnimator = g->animalAnimators[1][g->AnimalTypeIndex()].Get();
  auto* waitingAnimator = g->animalAnimators[2][g->AnimalTypeIndex()].Get();
  int waitingIdles = 0;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    h.RunFrames(1);
    EXPECT_NE(homedAnimator->CurrentStateName(), "idle") << "frame " << frame;
    EXPECT_NE(selectedAnimator->CurrentStateName(), "idle") << "frame " << frame;
    // A state time of zero marks the frame in which idle begins, so an animation lasting many
    // frames counts once.
    if (waitingAnimator->CurrentStateName() == "idle" && waitingAnimator->StateTime() == 0) ++waitingIdles;
  }
  EXPECT_GE(waitingIdles, 2);
}

TEST_P(AnimalHomesScene, NoIdleAnimationStartsWhileAnAnimalJumps) {
  AnimalHomes* g = openGame();
  ASSERT_NE(g, nullptr);
  g->animalAnimatorTimeMin = 0.1f;
  g->animalAnimatorTimeMax = 0.2f;
  // True only in the very frame an idle animation begins; one that was already running when the
  // jump started is not held against the game.
  auto idleStarted = [g] {
    for (int i = 0; i < 3; ++i) {
      auto* anim = g->animalAnimators[static_cast<std::size_t>(i)][g->AnimalTypeIndex()].Get();
      if (anim->CurrentStateName() == "idle" && anim->StateTime() == 0) return true;
    }
    return false;
  };
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(waitForSet(g));
    for (int i = 0; i < 3; ++i) {
      // Pair while the idle pass is between two animals.
      ASSERT_TRUE(h.RunUntil(idleStarted, "an idle animation"));
      tap(animal(g, i));
      tap(homeOf(g, animal(g, i)));
      // Stops at whichever comes first, clicks opening again or the animal being counted, because
      // idle animations may start again once the jump is over.
      while (!g->CanClick() && g->AnimalsMatched() == i) {
        h.RunFrames(1);
        EXPECT_FALSE(idleStarted()) << "round " << round << ", animal " << i;
      }
    }
  }
}

// Each scene test runs once per seed, so two different but repeatable orders of sets and shuffles
// are covered.
INSTANTIATE_TEST_SUITE_P(Seeds, AnimalHomesScene, ::testing::Values(7u, 20240611u));

TEST(AnimalHomesRules, MatchingKeyIsTheSecondPieceOfTheLowerCaseName) {
  struct Case {
    const char* name;
    const char* key;
  };
  // Pieces are divided by underscores and further ones are ignored. "Dog" has no second piece and
  // "animal_" an empty one, so both give an empty key, while "_cat" has an empty first piece and
  // gives "cat".
  for (Case c : {Case{"Animal_1", "1"}, Case{"home_Dog", "dog"}, Case{"ANIMAL_DOG_big", "dog"}, Case{"Dog", ""},
                 Case{"animal_", ""}, Case{"_cat", "cat"}}) {
    EXPECT_EQ(AnimalHomes::KeyOf(c.name), c.key) << c.name;
  }
}

TEST(AnimalHomesRules, OnlyAShuffleWithEveryAnimalBelowItsOwnHomeIsRedrawn) {
  struct Case {
    std::vector<int> animals, homes;
    bool same;
  };
  // The lists are compared place by place. {0, 1, 2} against {0, 1, 0} agrees in two places of
  // three and is still accepted as a shuffle.
  for (const Case& c : {Case{{0, 1, 2}, {0, 1, 2}, true}, Case{{2, 0, 1}, {2, 0, 1}, true}, Case{{0, 1, 2}, {0, 2, 1}, false},
                        Case{{0, 1, 2}, {0, 1, 0}, false}, Case{{0, 1, 2}, {1, 2, 0}, false}}) {
    EXPECT_EQ(AnimalHomes::AnimalAndHolePositionAreTheSame(c.animals, c.homes), c.same)
        << ::testing::PrintToString(c.animals) << " / " << ::testing::PrintToString(c.homes);
  }
}

}  // namespace
}  // namespace KivTest
