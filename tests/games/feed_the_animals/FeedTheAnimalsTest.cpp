/*
 * Plays the feeding game by tapping as a child would, and checks what the log, the sound counts
 * and the scene objects say after the taps. A question is read from the log, its bubble is awaited
 * and compared with the question, and then the buttons are tapped. An ASSERT inside a helper
 * leaves just that helper, so callers look at HasFatalFailure before going on. The log keeps
 * growing through the games of one test, so counts are compared with a value taken just before the
 * tap, or offset by the questions asked earlier.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameScenes.h"
#include "app/GameSettings.h"
#include "common/StringUtils.h"
#include "engine/anim/AnimationController.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/random/Random.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"
#include "games/feed_the_animals/FeedTheAnimals.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;
using namespace KivUtils;
using KivUtils::Events::MouseEventType;
using KivUtils::Visual::ObjectSequence;
using KivTest::Plays;

namespace {

// A count of 0 marks a question that did not come in time; playGame stops on it.
struct Question {
  int count = 0;
  std::string food;
};

// The game scene of the content folder with the real loading screen, menu, intro and outro.
class FeedTheAnimalsGame : public KivTest::GameTest {
 protected:
  FeedTheAnimalsGame() : GameTest("cap1game1", "Food") {}

  // Looked up again at each call, so the helpers follow the game into a newly loaded scene.
  FeedTheAnimals* game() { return World::FindComponent<FeedTheAnimals>(); }

  // The question asked as number `index` (0-based) of the game, read from its log line.
  Question asked(std::size_t index) {
    Question q;
    // Index 0 needs one such log line and index 24 needs 25, so the count must exceed the index.
    // On a timeout the empty question goes back.
    if (!h.RunUntil([&] { return h.Log().Count("Asking for ") > index; }, "question " + std::to_string(index + 1)))
      return q;
    std::vector<std::string> lines;
    // The prefix is 11 characters long, so what is kept looks like "2 hay". The split at the first
    // blank below then gives count 2 and food "hay".
    for (const auto& m : h.Log().Messages())
      if (m.text.rfind("Asking for ", 0) == 0) lines.push_back(m.text.substr(11));
    const std::string& l = lines[index];
    q.count = std::stoi(l.substr(0, l.find(' ')));
    q.food = l.substr(l.find(' ') + 1);
    return q;
  }
  // The three places are used in turn, so questions 0, 3, 6 and 9 share bubble 0 and animal 0.
  ObjectSequence* bubbleOf(std::size_t question) { return game()->bubbles[question % 3].Get(); }
  ObjectSequence* placeOf(std::size_t question) { return game()->animals[question % 3].Get(); }
  bool waitForBubble(std::size_t question) {
    // A bubble that has not begun to grow is not tweening either, so its scale must be near full
    // size as well.
    ObjectSequence* b = bubbleOf(question);
    return h.RunUntil([&] { return !Tweens::IsTweening(b->transform()) && b->transform().LocalScale().x > 0.99f; },
                      "the bubble of question " + std::to_string(question + 1));
  }
  // With `right` set, finds the button whose lower-case name equals the food; otherwise the first
  // button of another food. The food in the log must be lower case for this to match. Gives null
  // when no button fits.
  SceneObject* button(const std::string& food, bool right) {
    for (const auto& b : game()->foodButtons)
      if ((KivUtils::Common::StringUtils::ToLower(b->Name()) == food) == right) return b.Get();
    return nullptr;
  }
  bool tap(SceneObject* o) { return h.TapObject(o->Path()); }

  // What the bubble shows: the food child, its look, and how many pieces are visible.
  void expectBubbleShows(std::size_t question, const Question& q, int level) {
    ObjectSequence* b = bubbleOf(question);
    // Stops here on a missing food child, which the lines below would dereference.
    ASSERT_NE(b->CurrentChild(), nullptr);
    EXPECT_EQ(b->CurrentChild()->Name(), q.food);
    // The food child is itself a sequence with one look per level, and the pieces are the children
    // of the look being shown.
    auto* looks = b->CurrentChild()->Get<ObjectSequence>();
    EXPECT_EQ(looks->CurrentChildIndex(), static_cast<std::uint32_t>(level));
    const auto& pieces = looks->CurrentChild()->Children();
    int shown = 0;
    for (const auto& p : pieces) shown += p->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shown, q.count);
    EXPECT_GE(q.count, 1);
    // A single piece sits at height 0.33; with two or more, the first one stands at 0.95.
    EXPECT_FLOAT_EQ(pieces[0]->transform.LocalPosition().y, q.count == 1 ? 0.33f : 0.95f) << "count " << q.count;
  }

  // Answers one question: a wrong button twice, then the right one once per piece, with a second
  // tap on it while each piece flies; the wrong one again between pieces.
  void answer(std::size_t question, const Question& q) {
    SceneObject* right = button(q.food, true);
    SceneObject* wrong = button(q.food, false);
    ASSERT_TRUE(right && wrong);
    // Baselines, because earlier questions have already left clicks and sounds behind.
    const std::size_t bad = h.Log().Count("Bad click!"), badSounds = Plays("bad");
    ASSERT_TRUE(tap(wrong));
    ASSERT_TRUE(tap(wrong));
    EXPECT_EQ(h.Log().Count("Bad click!"), bad + 1) << "the same wrong button answers once per piece";
    EXPECT_EQ(Plays("bad"), badSounds + 1);
    // A question for three pieces gives three good clicks and three bad ones: one bad click before
    // the first piece, one after the first and one after the second.
    for (int piece = 0; piece < q.count; ++piece) {
      const std::size_t good = h.Log().Count("Good click!"), eaten = Plays("eat");
      ASSERT_TRUE(tap(right));
      EXPECT_EQ(h.Log().Count("Good click!"), good + 1);
      ASSERT_TRUE(tap(right));  // while the piece flies
      EXPECT_EQ(h.Log().Count("Good click!"), good + 1) << "a tap during a flight does nothing";
      // The eating sound marks the end of the flight; until then the next tap would be ignored.
      ASSERT_TRUE(h.RunUntil([&] { return Plays("eat") > eaten; }, "the piece to be eaten"));
      EXPECT_EQ(placeOf(question)->CurrentChild()->Get<AnimationController>()->CurrentStateName(), "eat");
      if (piece + 1 < q.count) {
        const std::size_t before = h.Log().Count("Bad click!");
        ASSERT_TRUE(tap(wrong));
        EXPECT_EQ(h.Log().Count("Bad click!"), before + 1) << "a wrong button sounds again after a piece is eaten";
        // Counted so that the test can prove this branch ran at all; questions for one piece skip
        // it.
        ++rearmed;
      }
    }
  }

  // Plays the whole game from its first question; `earlier` questions were asked before in this test.
  void playGame(std::size_t earlier = 0) {
    // Filled locally and handed over at the end, so variantsLevel1 changes only when the whole
    // game was played.
    std::vector<int> level1;
    variantsLevel2.clear();
    for (std::size_t question = 0; question < 12; ++question) {
      // Questions 0 to 5 make the first level and 6 to 11 the second.
      const int level = question < 6 ? 0 : 1;
      const Question q = asked(earlier + question);
      ASSERT_GT(q.count, 0);
      ObjectSequence* place = placeOf(question);
      // The pattern repeats in the second level, so it holds for questions 10 to 12 too.
      const bool stays = question % 6 >= 3;  // questions 4 to 6 leave the animal in place
      // Taken before the bubble is awaited, so that a move in between shows in the exact
      // comparison after it.
      const float y = place->transform().Position().y;
      if (stays) {
        EXPECT_FALSE(Tweens::IsTweening(place->transform()));
      }
      ASSERT_TRUE(waitForBubble(question));
      if (stays) {
        EXPECT_EQ(place->transform().Position().y, y);
      }
      EXPECT_NEAR(place->transform().Position().y, -0.3f, 1e-4f) << "the animal stands in its place";
      expectBubbleShows(question, q, level);
      const int variant = static_cast<int>(place->CurrentChildIndex());
      // The animal standing there and the food in its bubble must belong together.
      EXPECT_EQ(FeedTheAnimals::FoodKindOf(variant), static_cast<int>(bubbleOf(question)->CurrentChildIndex()));
      // The first three questions of a level visit each place once, which gives its three animals
      // without repeats from later visits.
      if (question < 3) level1.push_back(variant);
      if (question >= 6 && question < 9) variantsLevel2.push_back(variant);
      answer(question, q);
      piecesAsked += q.count;
      if (HasFatalFailure()) return;
    }
    variantsLevel1 = level1;
  }

  std::vector<int> variantsLevel1, variantsLevel2;
  // This and piecesAsked are not reset by playGame, so they add up over the games of a test.
  int rearmed = 0;
  int piecesAsked = 0;
};

// Keeps the seed parameter out of the base fixture, so that plain TEST_F tests can use that one
// too.
class FeedTheAnimalsSeeds : public FeedTheAnimalsGame, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(FeedTheAnimalsSeeds, FromTheMenuThroughTwoLevelsToTheOutroAndBack) {
  // Seeding comes before the menu opens, so that a given seed repeats the draws of the whole run.
  Random::Seed(GetParam());
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game1/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i1");
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach("cap1game1")) << "after the spoken introduction";

  // Names a missing sound directly, instead of leaving it to show up as a wrong count later in the
  // run.
  auto manager = Sound::SoundManager::getInstance();
  for (const char* clip : {"good", "bad", "eat", "fanfare"})
    EXPECT_NE(manager->getLayerByName("SFX")->getSoundByName(clip), nullptr) << clip;
  EXPECT_NE(manager->getLayerByName("VOICE")->getSoundByName("bravo"), nullptr);

  playGame();
  ASSERT_FALSE(HasFatalFailure());
  // Sorted because the order in which the animals appear may differ with the seed; the check is
  // about which ones they are.
  std::vector<int> sorted = variantsLevel1;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ(sorted.size(), 3u);
  // Variants 2 and 3 share a food kind, so a trio with both would have two animals asking for the
  // same food.
  EXPECT_TRUE(sorted == (std::vector<int>{0, 1, 2}) || sorted == (std::vector<int>{0, 1, 3}))
      << "variants 2 and 3 never meet: " << ::testing::PrintToString(sorted);
  std::vector<int> second = variantsLevel2;
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, sorted) << "the second level shows the same three animals";
  EXPECT_GT(rearmed, 0) << "some question asked for more than one piece";

  // The last piece: the end effect plays, and its end leads to the outro.
  ASSERT_TRUE(h.RunUntil([] { return World::Find("FeedEndEffect") != nullptr; }, "the end effect"));
  EXPECT_EQ(Plays("fanfare"), 1u);
  EXPECT_FALSE(h.Log().Contains("END GAME GOOD!")) << "the game waits for the effect";
  ASSERT_TRUE(h.RunUntil([&] { return h.Log().Contains("END GAME GOOD!"); }, "the end of the effect"));
  // The second taps during a flight were made on the right button as well, so an equal total shows
  // that none of them counted.
  EXPECT_EQ(h.Log().Count("Good click!"), static_cast<std::size_t>(piecesAsked)) << "one right tap per piece";
  ASSERT_TRUE(Reach("Outro"));
  auto voice = Sound::SoundManager::getInstance()->getAudibleSoundsByLayer("VOICE");
  ASSERT_EQ(voice.size(), 1u);
  EXPECT_EQ(voice[0]->Name(), "c1o1");
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  // The order matters here: a scene skipped or loaded twice would change the list.
  EXPECT_EQ(loadedScenes, (std::vector<std::string>{"Interface", "Intro", "cap1game1", "Outro", "Interface"}));
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u) << ::testing::PrintToString(h.Log().Lines(LogLevel::Error));
}

INSTANTIATE_TEST_SUITE_P(Seeds, FeedTheAnimalsSeeds, ::testing::Values(7u, 20240611u));

// As often as one likes: again from the closing scene, then once more from the menu, each time
// a fresh game.
TEST_F(FeedTheAnimalsGame, PlayedAgainFromTheOutroAndFromTheMenu) {
  Random::Seed(3);
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game1/Normal"));
  ASSERT_TRUE(Reach("cap1game1"));
  playGame();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Reach("Outro"));
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Replay"));
  ASSERT_TRUE(Reach("cap1game1"));
  // The first game left 12 questions in the log, so reading starts at index 12. Places are still
  // counted from 0 within the game.
  playGame(12);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Reach("Outro"));
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 2u);
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  ASSERT_TRUE(h.TapObject("Games/cap1game1/Normal"));
  ASSERT_TRUE(Reach("cap1game1"));
  // Two games of 12 questions came before, so index 24 is the first question of the third.
  const Question q = asked(24);
  ASSERT_TRUE(waitForBubble(0)) << "the third game starts at its first question";
  expectBubbleShows(0, q, 0);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u) << ::testing::PrintToString(h.Log().Lines(LogLevel::Error));
}

TEST_F(FeedTheAnimalsGame, OnlyAClickOnAnOpenQuestionCounts) {
  Random::Seed(3);
  // Loads the scene directly, as the menu and the introduction play no part here.
  ASSERT_TRUE(h.LoadScene("cap1game1"));
  const Question q = asked(0);
  SceneObject* right = button(q.food, true);
  ASSERT_TRUE(tap(right));  // the animal is still walking in
  EXPECT_EQ(h.Log().Count("Good click!"), 0u) << "no click before the bubble has grown";
  ASSERT_TRUE(waitForBubble(0));
  // Events go straight to the button's event system, so each type arrives alone and not as part of
  // a tap.
  auto* events = right->Get<Events::MouseEventSystem>();
  for (MouseEventType type : {MouseEventType::DOUBLE_CLICK, MouseEventType::OVER, MouseEventType::ENTER,
                              MouseEventType::DOWN, MouseEventType::PRESSED, MouseEventType::UP, MouseEventType::EXIT}) {
    events->dispatchMouse(type);
    // The sum stays 0 only if neither a right nor a wrong answer was logged.
    EXPECT_EQ(h.Log().Count("Good click!") + h.Log().Count("Bad click!"), 0u) << static_cast<int>(type);
  }
  EXPECT_EQ(Plays("good"), 0u);
  // The click comes last: had it come first, the piece in flight would hide a wrong reaction to
  // the other types.
  events->dispatchMouse(MouseEventType::CLICK);
  EXPECT_EQ(h.Log().Count("Good click!"), 1u);
  // The log is checked at once, the sound and the effect after one more frame.
  h.RunFrames(1);
  EXPECT_EQ(Plays("good"), 1u);
  EXPECT_NE(World::Find("FeedBigEffect"), nullptr) << "the button bursts";
}

TEST_F(FeedTheAnimalsGame, EverySeedGivesThreeAnimalsThatEatDifferentFood) {
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 11u, 12u}) {
    Random::Seed(seed);
    // Without this, asked(0) would return the first question of the seed before.
    h.Log().Clear();
    ASSERT_TRUE(h.LoadScene("cap1game1"));
    std::set<int> variants, foods;
    for (std::size_t question = 0; question < 3; ++question) {
      const Question q = asked(question);
      ASSERT_TRUE(waitForBubble(question));
      const int v = static_cast<int>(placeOf(question)->CurrentChildIndex());
      variants.insert(v);
      foods.insert(FeedTheAnimals::FoodKindOf(v));
      // An answer brings the next question; the third needs none, since its animal is already
      // known.
      if (question < 2) answer(question, q);
      ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(variants.size(), 3u) << "seed " << seed;
    EXPECT_EQ(foods.size(), 3u) << "seed " << seed;
    // Three different foods already rule this pair out; the separate check names the case when it
    // fails.
    EXPECT_FALSE(variants.count(2) && variants.count(3)) << "seed " << seed;
  }
}

// Variants 2 and 3 share food kind 0, and a number outside 0 to 3, here 7, falls to kind 0 as
// well.
TEST(FeedTheAnimalsFood, KindOfEachVariant) {
  struct Case {
    int variant, kind;
  };
  for (Case c : {Case{0, 2}, Case{1, 1}, Case{2, 0}, Case{3, 0}, Case{7, 0}})
    EXPECT_EQ(FeedTheAnimals::FoodKindOf(c.variant), c.kind) << c.variant;
}

}  // namespace
