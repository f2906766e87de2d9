/*
 * Keeps one player's game scores in a save file, keyed by scene name, behind a single shared
 * instance. createInstance() has to come first: getInstance() throws without it, while
 * KeepResult() does nothing, so a game can end where no scores are kept. Each accepted score is
 * flushed at once. Lists of scores are gathered by collect(), which reads the game number out of
 * each key to place its score.
 */
#include "interface/scoring/ScoreKeeper.h"

#include <filesystem>
#include <stdexcept>

#include "app/ProductConfig.h"
#include "common/StringUtils.h"
#include "data/io/AndroidSaveFileIO.h"
#include "engine/prefs/Preferences.h"
#include "engine/log/Log.h"
#include "engine/scene/Loop.h"

namespace KivUtils::Interface {

std::string DefaultSceneNameHandler::contruct(int cap, int game) {
  return "cap" + std::to_string(cap) + "game" + std::to_string(game);
}

std::array<int, 2> DefaultSceneNameHandler::parse(const std::string& name) {
  // For "cap2game3" the split is at 4: "cap2" loses its prefix and gives 2, and what follows
  // "game" gives 3.
  const auto split = name.find("game");
  std::string chapter = split == std::string::npos ? std::string() : name.substr(0, split);
  if (chapter.rfind("cap", 0) == 0) chapter.erase(0, 3);
  const std::string game = split == std::string::npos ? std::string() : name.substr(split + 4);
  if (!Common::StringUtils::isInt(chapter) || !Common::StringUtils::isInt(game))
    throw std::invalid_argument("\"" + name + "\" is not a game name of the form cap<chapter>game<game>.");
  return {std::stoi(chapter), std::stoi(game)};
}

ScoreKeeper::ScoreKeeper(std::string profile, bool highOnly, std::shared_ptr<ISceneNameHandler> handler)
    : profileName(std::move(profile)),
      highScoreOnly(highOnly),
      sceneNameHandler(handler ? std::move(handler) : std::make_shared<DefaultSceneNameHandler>()) {}

ScoreKeeper& ScoreKeeper::createInstance(const std::string& profileName, bool saveHighScoreOnly,
                                         std::shared_ptr<ISceneNameHandler> handler) {
  // The earlier keeper is destroyed here, before open(), so two keepers never hold a score file at
  // once. References taken from it are no longer valid.
  instance.reset(new ScoreKeeper(profileName, saveHighScoreOnly, std::move(handler)));
  instance->open(false);
  return *instance;
}

ScoreKeeper& ScoreKeeper::getInstance() {
  if (!instance) throw std::logic_error("ScoreKeeper not initalized!");
  return *instance;
}

void ScoreKeeper::CleanUp() { instance.reset(); }

namespace {
// Starts clean at every reset of the frame loop (each test, the end of a run).
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { ScoreKeeper::CleanUp(); }), true);
}  // namespace

void ScoreKeeper::KeepResult(const std::string& game, float score) {
  if (instance) instance->setScore(game, score);
}

void ScoreKeeper::open(bool forceNew) {
  std::string folder = "KIV";
  if (auto* config = ProductConfig::getInstance()) folder = config->SAVEFILE_FOLDER_NAME;
  const std::string name = FileName(profileName);
  std::error_code ec;
  // Looked up before the save file is made, since the flush below writes one. A copy on disk or in
  // the preferences counts, and an error from the disk check counts as no file there.
  const bool stored = std::filesystem::exists(Data::IO::AndroidSaveFileIO::PathOf(name), ec) ||
                      Engine::Preferences::HasKey(name);
  saveFile.reset();  // one open copy of the file at a time
  saveFile = std::make_unique<Data::SaveFile>(folder, name, true, forceNew);
  // Scores are kept as a game ends, during its celebration: the disk is the writer's to wait for.
  saveFile->BackgroundWrites = true;
  // A stored copy that could not be read leaves an empty score file (the unreadable copies are
  // kept beside it); the player's other files are not touched.
  if (!forceNew && saveFile->IsNewSaveFile() && stored)
    Engine::Log::Error("The score file of " + profileName + " could not be read; its scores start again from nothing.");
  (*saveFile)["profile"] = profileName;
  saveFile->Flush();
}

bool ScoreKeeper::stored(const std::string& game) const {
  return saveFile && saveFile->CurSaveFile && saveFile->CurSaveFile->Has(game);
}

std::vector<std::string> ScoreKeeper::keys() const {
  return saveFile && saveFile->CurSaveFile ? saveFile->CurSaveFile->Keys() : std::vector<std::string>{};
}

void ScoreKeeper::setScore(const std::string& game, float score) {
  // An equal score is not written again: over a stored 80, both 60 and 80 are dropped and 90 is
  // kept. A game's first score is stored even when it is 0.
  if (highScoreOnly && stored(game) && score <= (*saveFile)[game].ToFloat()) return;
  (*saveFile)[game] = score;
  saveFile->Flush();
}

void ScoreKeeper::setScore(const std::string& game, int score) { setScore(game, static_cast<float>(score)); }

float ScoreKeeper::getScore(const std::string& game) {
  // A game without a score reads as 0; hasScore() tells it from one that ended with 0.
  return stored(game) ? (*saveFile)[game].ToFloat() : 0.0f;
}

bool ScoreKeeper::hasScore(const std::string& game) const { return stored(game); }

std::vector<float> ScoreKeeper::getScoresForCap(int cap, int expected) {
  // Only this chapter's games: the prefix "cap1" alone would take the keys of chapter 10 too.
  return collect("cap" + std::to_string(cap), expected, cap);
}

std::vector<float> ScoreKeeper::getScoresStartingWith(const std::string& startWith, int expectedCount) {
  return collect(startWith, expectedCount, -1);
}

// Game n goes to index n - 1, and games without a score stay 0. With 3 expected and scores of 100
// for game 1 and 50 for game 4, the result is {100, 0, 0, 50} and a warning. The list grows past
// expectedCount but is never cut to it.
std::vector<float> ScoreKeeper::collect(const std::string& startWith, int expectedCount, int onlyChapter) {
  std::vector<float> scores(static_cast<std::size_t>(std::max(expectedCount, 0)), 0.0f);
  for (const auto& key : keys()) {
    // Tested before parsing, because the file also holds the "profile" entry, on which parse()
    // would throw; a prefix such as "cap" passes over it.
    if (key.rfind(startWith, 0) != 0) continue;
    const auto parsed = sceneNameHandler->parse(key);
    if (onlyChapter >= 0 && parsed[0] != onlyChapter) continue;
    if (parsed[1] < 1) throw std::invalid_argument("\"" + key + "\" has no game number from 1 on.");
    const auto at = static_cast<std::size_t>(parsed[1] - 1);
    if (scores.size() <= at) scores.resize(at + 1, 0.0f);
    scores[at] = (*saveFile)[key].ToFloat();
  }
  if (static_cast<int>(scores.size()) != expectedCount)
    Engine::Log::Warning("Saved scores count and expectedCount do not match!");
  return scores;
}

// Only the save file is replaced by an empty one with the same profile name; the keeper stays, so
// references to it remain valid.
void ScoreKeeper::ClearSavedData() { open(true); }

}  // namespace KivUtils::Interface
