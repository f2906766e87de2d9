#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data/SaveFile.h"
#include "interface/scoring/ISceneNameHandler.h"

namespace KivUtils::Interface {

// One number per game for one player profile, kept in the profile's encrypted score file
// (profileName + "_points.sav" in the product's save folder) and written through at every change.
// Games are keyed by their scene names ("cap1game2"). With highScoreOnly only a better score
// replaces a stored one.
class ScoreKeeper {
 public:
  std::string profileName;
  bool highScoreOnly = false;
  std::shared_ptr<ISceneNameHandler> sceneNameHandler;
  std::unique_ptr<Data::SaveFile> saveFile;

  // Makes the keeper of a profile current (replacing any other); a null handler means the
  // default "cap" + chapter + "game" + game names.
  static ScoreKeeper& createInstance(const std::string& profileName, bool saveHighScoreOnly,
                                     std::shared_ptr<ISceneNameHandler> handler = nullptr);
  // The current keeper; throws std::logic_error "ScoreKeeper not initalized!" without one.
  static ScoreKeeper& getInstance();
  static bool HasInstance() { return instance != nullptr; }
  static void CleanUp();
  // A finished game's result, kept by the current keeper when there is one.
  static void KeepResult(const std::string& game, float score);
  // The score file's name for a profile.
  static std::string FileName(const std::string& profile) { return profile + "_points.sav"; }

  void setScore(const std::string& game, float score);
  void setScore(const std::string& game, int score);
  // 0 for a game never scored.
  float getScore(const std::string& game);
  bool hasScore(const std::string& game) const;
  // The chapter's scores by game number (position 0 is game 1), at least `expected` of them.
  std::vector<float> getScoresForCap(int cap, int expected);
  // The same for every key that begins with startWith (prefix only: "cap1" also takes cap10…).
  std::vector<float> getScoresStartingWith(const std::string& startWith, int expectedCount);
  // Replaces both stored copies by a score file holding only the profile name.
  void ClearSavedData();

 private:
  ScoreKeeper(std::string profile, bool highOnly, std::shared_ptr<ISceneNameHandler> handler);
  void open(bool forceNew);
  bool stored(const std::string& game) const;
  std::vector<std::string> keys() const;
  std::vector<float> collect(const std::string& startWith, int expectedCount, int onlyChapter);
  static inline std::unique_ptr<ScoreKeeper> instance;
};

}  // namespace KivUtils::Interface
