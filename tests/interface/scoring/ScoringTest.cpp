/*
 * Checks how a game's answers become a percentage, a star level and a stored score, and what opens
 * when the game ends. Questions and answers are registered on a game script, and its die call
 * turns the counts or the given outcome into a result. That result reaches the stars helper and
 * the score keeper, and the script then leads on to the outro or to an outcome film. Several of
 * these helpers are static, so the fixture resets the score state before each test.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "engine/core/World.h"
#include "engine/scene/Scenes.h"
#include "interface/ActionList.h"
#include "interface/GameControl.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"
#include "interface/scoring/DefaultStarsScoreGeter.h"
#include "interface/scoring/GenericMainGameScript.h"
#include "interface/scoring/StarsMainGameScript.h"
#include "interface/scoring/ScoreKeeper.h"
#include "interface/scoring/StarsScoreHelper.h"
#include "TempFolder.h"
#include "app/CustomMainGameScript.h"
#include "interface/video/MovieConfig.h"
#include "sound/SoundManager.h"

using namespace Engine;
using namespace KivUtils::Interface;

namespace {

class StarsGame : public StarsMainGameScript<std::string> {};
class ChapterGame : public GenericMainGameScript<int> {
 public:
  using GenericMainGameScript::badAnswers;
};

class Scoring : public ::testing::Test {
 protected:
  void SetUp() override {
    StarsScoreHelper::LastScore = 0;
    // Brings back the default star rule in case another one was set before.
    StarsScoreHelper::ResetScoreGeter();
    // The navigator refuses names it does not know, so the scenes a finished game leads to must be
    // registered, even if empty.
    for (const char* s : {"Outro", "VideoPlayer", "Interface", "cap2game3"}) Scenes::RegisterText(s, R"({"objects": []})");
  }
  void TearDown() override {
  }
  template <typename T>
  T* game() {
    return World::Create("Game")->Add<T>();
  }
  Testing::PlayHarness h;
};

TEST(StarsScore, PercentageAndStarLevels) {
  struct Case {
    int good, total, percent, stars;
  };
  // Halves round to the even number: 1 of 8 is 12.5 and gives 12, while 7 of 8 is 87.5 and gives
  // 88. A total of zero gives 0 instead of a division by zero. The star levels go up in steps, so
  // 17 and 33 percent both earn 50 stars, 50 and 67 earn 75, and 83 earns 100.
  for (Case c : {Case{5, 10, 50, 75}, Case{1, 6, 17, 50}, Case{0, 6, 0, 0}, Case{7, 8, 88, 100}, Case{1, 8, 12, 0},
                 Case{3, 6, 50, 75}, Case{5, 6, 83, 100}, Case{0, 0, 0, 0}, Case{1, 3, 33, 50}, Case{4, 6, 67, 75}}) {
    const int percent = StarsPercentage(c.good, c.total);
    EXPECT_EQ(percent, c.percent) << c.good << " of " << c.total;
    EXPECT_EQ(DefaultStarsScoreGeter().GetScore(percent), c.stars) << c.good << " of " << c.total;
  }
  DefaultStarsScoreGeter g;
  EXPECT_EQ(g.GetScore(-5), 0);
  // 16 and 82 are the last values below a step: 17 already gives 50 stars and 83 gives 100.
  // Negative percentages count as 0.
  EXPECT_EQ(g.GetScore(16), 0);
  EXPECT_EQ(g.GetScore(82), 75);
}

TEST_F(Scoring, FirstAnswersMakeTheScoreAndTheGameLoadsOutro) {
  h.LoadScene("cap2game3");
  auto* g = game<StarsGame>();
  // An answer before the first question is refused. The counts of 5 and 10 further down show that
  // it was not taken into the score.
  EXPECT_FALSE(g->RegisterAnswer("cat", true));
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Call RegisterQuestion first!"));

  // Ten questions; the first answer of every other one is right.
  for (int q = 0; q < 10; ++q) {
    g->RegisterQuestion();
    // The even turns 0, 2, 4, 6 and 8 are right at the first try, which makes 5 good answers out
    // of 10.
    if (q % 2 == 0) {
      EXPECT_TRUE(g->RegisterAnswer("right", true));
    } else {
      EXPECT_TRUE(g->RegisterAnswer("wrong", false));
      EXPECT_FALSE(g->RegisterAnswer("right", true)) << "a right answer after a wrong one does not count";
    }
  }
  EXPECT_EQ(g->goodAnswerCount, 5);
  EXPECT_EQ(g->totalAskedQuestions, 10);
  // The argument has no effect on the score here: the result comes from the counted answers, and a
  // warning says so.
  g->die(1);
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Use die() without int param isntead!"));
  // LastScore keeps the percentage, 5 of 10 being 50, while GetScore turns it into the star level
  // 75.
  EXPECT_EQ(StarsScoreHelper::LastScore, 50);
  EXPECT_EQ(StarsScoreHelper::GetScore(), 75);
  EXPECT_TRUE(h.Log().Contains("GAME DONE WITH SCORE: 75 out of 100, should load outro screen"));
  h.RunFrames(2);
  EXPECT_EQ(Scenes::ActiveName(), "Outro");
}

TEST_F(Scoring, RepeatedWrongAnswersCountOncePerQuestionOrAcrossQuestionsWhenKept) {
  for (bool keep : {false, true}) {
    auto* g = game<StarsGame>();
    g->keepBadAnswers = keep;
    g->RegisterQuestion();
    EXPECT_TRUE(g->RegisterAnswer("dog", false));
    EXPECT_FALSE(g->RegisterAnswer("dog", false));
    EXPECT_TRUE(g->RegisterAnswer("pig", false));
    g->RegisterQuestion();
    EXPECT_EQ(g->RegisterAnswer("cow", true), true);
    // "dog" was a wrong answer to the previous question. It counts as new here unless bad answers
    // are kept from one question to the next.
    EXPECT_EQ(g->RegisterAnswer("dog", false), !keep) << "keepBadAnswers " << keep;
  }
  // The refused answers are the repeated "dog" in both rounds and, with answers kept, the "dog" of
  // the second question: 1 + 2 = 3. The same message is logged although these answers were wrong.
  EXPECT_EQ(h.Log().Count("Did not register good answer, since one was already registered for this question!"), 3u);
}

TEST_F(Scoring, InconsistentCountsStayInTheGame) {
  h.LoadScene("cap2game3");
  auto* g = game<StarsGame>();
  // Set directly, since counted first answers would not give three good ones for two questions.
  g->totalAskedQuestions = 2;
  g->goodAnswerCount = 3;
  g->die();
  // Enough frames for a scene change to show, had one been requested.
  h.RunFrames(3);
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Correct answer count cannot be bigger than the number of questions asked!"));
  EXPECT_EQ(Scenes::ActiveName(), "cap2game3");
}

TEST_F(Scoring, ChapterGamePlaysItsOutcomeMovieOnceAndMovesTheListOn) {
  // A chapter placed in front, so the game's chapter has to be selected by the index AddCapitol
  // returns.
  ActionList::AddCapitol({{ActionType::MOVIE, "c1p1", ActionSubType::PART}});
  ActionList::currentChapterIndex() =
      ActionList::AddCapitol({{ActionType::GAME, "cap2game3", ActionSubType::NONE}, {ActionType::NONE, "", ActionSubType::NONE}});
  h.LoadScene("cap2game3");
  auto* g = game<ChapterGame>();
  g->die(1);
  ASSERT_TRUE(MovieConfig::Exists());
  auto config = MovieConfig::lastInstance();
  // Chapter 2 and game 3 come from the scene name cap2game3 and appear in the film name as well as
  // in the two GameControl indices below.
  EXPECT_EQ(config->targetMovie, "c2o3g.mp4");
  EXPECT_EQ(config->targetScene, "Interface_Capitol");
  EXPECT_TRUE(config->showRestartAndContinue);
  EXPECT_TRUE(config->useActionListForNavigation);
  EXPECT_FALSE(config->showControlUI);
  // The list has moved from the game at index 0 to the NONE entry after it, before the film has
  // even started.
  EXPECT_EQ(ActionList::currentChapter()->currentIndex, 1);
  EXPECT_EQ(GameControl::lastOutroCapIndex, 2);
  EXPECT_EQ(GameControl::lastOutroGameIndex, 3);
  // A second end with another outcome is logged and otherwise ignored, so the chosen film stays.
  g->die(0);
  EXPECT_EQ(h.Log().Count("Cannot call die more than 1 time!!!"), 1u);
  EXPECT_EQ(MovieConfig::lastInstance()->targetMovie, "c2o3g.mp4");
  h.RunFrames(2);
  EXPECT_EQ(Scenes::ActiveName(), "VideoPlayer");
}

// Ends through Die without an outcome value and is therefore recorded as fully won, with 100.
class WonGame : public CustomMainGameScript {};

TEST_F(Scoring, FinishedGamesKeepTheirResultInTheScoreKeeper) {
  // The keeper writes files, so the folders are declared first and outlive it; CleanUp at the end
  // drops the keeper while they still exist.
  Testing::TempAppFolders folders;
  // The second argument keeps only better scores, on which the last check of this test relies.
  auto& keeper = ScoreKeeper::createInstance("player", true);
  h.LoadScene("cap2game3");
  auto* g = game<StarsGame>();
  // Three right first answers out of four give 75 percent.
  for (bool right : {true, false, true, true}) {
    g->RegisterQuestion();
    g->RegisterAnswer(right ? "yes" : "no", right);
  }
  g->die(1);
  EXPECT_FLOAT_EQ(keeper.getScore("cap2game3"), 75) << "the percentage of first answers";

  // The score is filed under the name of the active scene, so a second game needs a scene of its
  // own.
  Scenes::RegisterText("cap1game4", R"({"objects": []})");
  h.LoadScene("cap1game4");
  game<WonGame>()->Die();
  EXPECT_FLOAT_EQ(keeper.getScore("cap1game4"), 100) << "a game that ends only when won";

  ActionList::currentChapterIndex() = ActionList::AddCapitol({{ActionType::GAME, "cap2game3", ActionSubType::NONE}});
  h.LoadScene("cap2game3");
  // An outcome of 0 is worse than the stored 75 for the same scene name.
  game<ChapterGame>()->die(0);
  EXPECT_FLOAT_EQ(keeper.getScore("cap2game3"), 75) << "a worse result does not replace the best";
  ScoreKeeper::CleanUp();
}

TEST_F(Scoring, BadAnswerMemory) {
  auto* g = game<ChapterGame>();
  // Until an answer is registered or the memory is reset, the question cannot be answered: the
  // result is false, with a warning.
  EXPECT_FALSE(g->IsUniqueBadAnswer(4));
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Call RegisterBadAnswer or ResetBadAnswers first!"));
  EXPECT_TRUE(g->RegisterBadAnswer(4));
  EXPECT_FALSE(g->RegisterBadAnswer(4));
  EXPECT_FALSE(g->IsUniqueBadAnswer(4));
  // Asking does not register anything; only RegisterBadAnswer adds to the memory.
  EXPECT_TRUE(g->IsUniqueBadAnswer(5));
  g->ResetBadAnswers();
  // A reset leaves an empty memory, not a missing one, so 4 is unique again and no longer a case
  // for the warning.
  EXPECT_TRUE(g->IsUniqueBadAnswer(4));
}

}  // namespace
