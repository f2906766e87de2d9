/*
 * Tests the store of scores per player profile and the naming scheme that turns chapter and game
 * numbers into keys. One shared ScoreKeeper is created for a profile and saves its scores as two
 * encrypted copies, a file and a preferences entry. The tests set scores, look into the copies or
 * damage them, and then create the keeper again to see what comes back. createInstance has to run
 * before getInstance, and CleanUp returns to the state before creation.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../../data/SaveFileFixture.h"
#include "ThrownMessage.h"
#include "engine/log/Log.h"
#include "interface/scoring/ScoreKeeper.h"

using namespace KivUtils::Interface;
using Engine::LogLevel;
using Engine::Testing::ThrownMessage;

namespace {

class ScoreKeeperTest : public SaveFileTest {
 protected:
  // The shared keeper goes first, while the base fixture is still in place.
  void TearDown() override {
    ScoreKeeper::CleanUp();
    SaveFileTest::TearDown();
  }
  // As after a restart: the keeper and the preferences store are read from disk again.
  ScoreKeeper& reopen(const std::string& profile, bool highOnly = false) {
    // The keeper is shared, so references taken from it before this call must not be used
    // afterwards; tests go on with the returned one.
    ScoreKeeper::CleanUp();
    Engine::Preferences::Unload();
    return ScoreKeeper::createInstance(profile, highOnly);
  }
};

TEST(SceneNames, DefaultHandlerBuildsAndReadsGameKeys) {
  DefaultSceneNameHandler names;
  EXPECT_EQ(names.contruct(2, 3), "cap2game3");
  struct Case {
    std::string name;
    int chapter, game;
    bool ok;
  };
  // Both numbers may have several digits, as in cap10game12. A missing number, a letter in place
  // of a digit or another word between the numbers is refused with an exception. The zeros in the
  // refused cases are never compared.
  for (const Case& c : {Case{"cap2game3", 2, 3, true}, Case{"cap10game12", 10, 12, true}, Case{"cap1game", 0, 0, false},
                        Case{"capgame2", 0, 0, false}, Case{"cap1gameX", 0, 0, false}, Case{"cap1part2", 0, 0, false}}) {
    SCOPED_TRACE(c.name);
    if (c.ok) {
      EXPECT_EQ(names.parse(c.name), (std::array<int, 2>{c.chapter, c.game}));
    } else {
      EXPECT_THROW(names.parse(c.name), std::invalid_argument);
    }
  }
}

TEST_F(ScoreKeeperTest, UseBeforeCreationIsAnError) {
  EXPECT_EQ(ThrownMessage([] { ScoreKeeper::getInstance(); }), "ScoreKeeper not initalized!");
  ScoreKeeper::createInstance("anna", false);
  EXPECT_EQ(ScoreKeeper::getInstance().profileName, "anna");
  ScoreKeeper::CleanUp();
  EXPECT_FALSE(ScoreKeeper::HasInstance());
  EXPECT_EQ(ThrownMessage([] { ScoreKeeper::getInstance(); }), "ScoreKeeper not initalized!");
}

TEST_F(ScoreKeeperTest, HighScoreModeKeepsOnlyABetterScore) {
  struct Case {
    bool highOnly;
    std::vector<float> storedAfterEach;
  };
  // After 40, a score of 30 leaves 40 in place when only high scores count, but replaces it
  // otherwise; 60 wins in both modes. Each mode has its own profile, so neither reads what the
  // other saved.
  for (const Case& c : {Case{true, {40, 40, 60}}, Case{false, {40, 30, 60}}}) {
    SCOPED_TRACE(c.highOnly ? "high scores only" : "latest score");
    auto& keeper = ScoreKeeper::createInstance(c.highOnly ? "high" : "latest", c.highOnly);
    std::vector<float> stored;
    for (int score : {40, 30, 60}) {
      keeper.setScore("cap1game2", score);
      stored.push_back(keeper.getScore("cap1game2"));
    }
    EXPECT_EQ(stored, c.storedAfterEach);
  }
}

TEST_F(ScoreKeeperTest, ScoresAreWrittenAtOnceAndReadBackAfterARestart) {
  auto& keeper = ScoreKeeper::createInstance("anna", false);
  EXPECT_EQ(keeper.getScore("cap1game1"), 0.0f) << "never scored";
  keeper.setScore("cap1game1", 100);
  keeper.setScore("cap1game3", 50.5f);
  // Both stored copies hold the profile and the scores, encrypted.
  for (const std::string& doc : {StoredFileDoc("anna_points.sav"), StoredPrefDoc("anna_points.sav")}) {
    EXPECT_NE(doc.find("\"profile\":\"anna\""), std::string::npos) << doc;
    // Scores are stored as text, and a whole number has no decimal part: 100 becomes "100".
    EXPECT_NE(doc.find("\"cap1game1\":\"100\""), std::string::npos) << doc;
  }
  // This reads the raw file without decrypting it, so not even the name of a game may show.
  EXPECT_EQ(Engine::Files::Read(FileCopy("anna_points.sav"))->find("cap1game1"), std::string::npos) << "not plain text";

  auto& again = reopen("anna");
  EXPECT_FLOAT_EQ(again.getScore("cap1game1"), 100);
  EXPECT_FLOAT_EQ(again.getScore("cap1game3"), 50.5f);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(ScoreKeeperTest, ChapterScoresByGameNumber) {
  auto& keeper = ScoreKeeper::createInstance("anna", false);
  keeper.setScore("cap1game1", 100);
  keeper.setScore("cap1game3", 50);
  // Chapter 10 shares its first characters with chapter 1 and checks that its score stays out of
  // chapter 1's list.
  keeper.setScore("cap10game2", 70);
  keeper.setScore("cap2game1", 20);
  struct Case {
    int cap, expected;
    std::vector<float> scores;
    bool warned;
  };
  // Game n lands at index n - 1, and a game without a score gives 0, so games 1 and 3 of chapter 1
  // become 100, 0, 50. An expected count of 5 pads the list with zeros and logs nothing. An
  // expected count of 2 is too small for game 3: the list still grows to three entries, so no
  // score is lost, and the mismatch is logged.
  for (const Case& c : {Case{1, 3, {100, 0, 50}, false}, Case{1, 2, {100, 0, 50}, true}, Case{1, 5, {100, 0, 50, 0, 0}, false},
                        Case{2, 1, {20}, false}, Case{3, 2, {0, 0}, false}, Case{10, 2, {0, 70}, false}}) {
    SCOPED_TRACE("chapter " + std::to_string(c.cap) + ", expected " + std::to_string(c.expected));
    log.Clear();
    EXPECT_EQ(keeper.getScoresForCap(c.cap, c.expected), c.scores);
    EXPECT_EQ(log.Count("Saved scores count and expectedCount do not match!"), c.warned ? 1u : 0u);
  }
  // A bare prefix takes every key it begins: chapter 10's game 2 lands on game 2.
  EXPECT_EQ(keeper.getScoresStartingWith("cap1", 3), (std::vector<float>{100, 70, 50}));
}

TEST_F(ScoreKeeperTest, AKeyOfAnotherFormUnderThePrefixIsAnError) {
  auto& keeper = ScoreKeeper::createInstance("anna", false);
  keeper.setScore("cap1game1", 10);
  keeper.setScore("cap1bonus", 5);
  // One key that cannot be parsed makes the whole chapter fail, although the score of game 1 is
  // sound.
  EXPECT_THROW(keeper.getScoresForCap(1, 1), std::invalid_argument);
  EXPECT_EQ(keeper.getScoresForCap(2, 1), std::vector<float>{0}) << "other prefixes are not read";
}

TEST_F(ScoreKeeperTest, DamagedScoreFileIsLoggedAndStartsEmptyLeavingTheOtherFilesAlone) {
  ScoreKeeper::createInstance("anna", false).setScore("cap1game1", 80);
  ScoreKeeper::createInstance("ben", false).setScore("cap1game2", 60);
  Engine::BackgroundWriter::Wait();  // Ben's file as his score left it
  const std::string bensFile = *Engine::Files::Read(FileCopy("ben_points.sav"));
  // Both of Anna's copies are damaged.
  PutFile("anna_points.sav", "not a score file");
  // The preferences entry has to be spoilt as well, since a single good copy would be enough to
  // restore the scores.
  PutPref("anna_points.sav", "%%%");
  log.Clear();

  auto& anna = reopen("anna");
  // Two damaged copies still give one error, because it is reported per profile and not per copy.
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u) << ::testing::PrintToString(log.Lines(LogLevel::Warning));
  EXPECT_TRUE(log.Has(LogLevel::Error, "The score file of anna could not be read; its scores start again from nothing."));
  EXPECT_EQ(anna.getScore("cap1game1"), 0.0f);
  EXPECT_EQ(anna.getScoresForCap(1, 2), (std::vector<float>{0, 0}));
  // No score has been set since the keeper was opened again, so opening it wrote this new file.
  EXPECT_NE(StoredFileDoc("anna_points.sav").find("\"profile\":\"anna\""), std::string::npos) << "a fresh file";
  EXPECT_TRUE(std::filesystem::exists(folders.Data() / "anna_points.sav.sav.bad")) << "the damaged copy is kept";

  EXPECT_EQ(*Engine::Files::Read(FileCopy("ben_points.sav")), bensFile);
  EXPECT_FLOAT_EQ(reopen("ben").getScore("cap1game2"), 60);
  // The count is still one: opening Ben's profile added no error of its own.
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
}

TEST_F(ScoreKeeperTest, OneGoodCopyIsEnough) {
  ScoreKeeper::createInstance("anna", false).setScore("cap1game1", 80);
  PutFile("anna_points.sav", "not a score file");
  log.Clear();
  // The preferences entry still holds the 80 and takes the place of the unreadable file without an
  // error.
  EXPECT_FLOAT_EQ(reopen("anna").getScore("cap1game1"), 80);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(ScoreKeeperTest, ClearSavedDataLeavesOnlyTheProfileInBothCopies) {
  auto& keeper = ScoreKeeper::createInstance("anna", false);
  keeper.setScore("cap1game1", 80);
  keeper.ClearSavedData();
  EXPECT_EQ(keeper.getScore("cap1game1"), 0.0f);
  // The whole document is compared, so a single leftover key would show. The profile name stays,
  // and the last line confirms that nothing returns after a restart.
  EXPECT_EQ(StoredFileDoc("anna_points.sav"), "{\"profile\":\"anna\"}");
  EXPECT_EQ(StoredPrefDoc("anna_points.sav"), "{\"profile\":\"anna\"}");
  EXPECT_EQ(reopen("anna").getScore("cap1game1"), 0.0f);
}

}  // namespace
