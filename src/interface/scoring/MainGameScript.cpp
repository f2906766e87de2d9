/*
 * Ends a chapter game: die() lets the first call through to EndChapterGame(), which keeps the
 * score, prepares the outcome movie and the restart data, announces the navigation and then moves
 * the chapter's list on. The movie and the restart data are set before the list moves, as they
 * belong to the game just played.
 */
#include "interface/scoring/MainGameScript.h"

#include "engine/log/Log.h"
#include "engine/scene/Scenes.h"
#include "interface/ActionList.h"
#include "interface/GameControl.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/scoring/ScoreKeeper.h"
#include "interface/video/MovieConfig.h"
#include "sound/SoundManager.h"

namespace KivUtils::Interface {

void MainGameScript::die(int state) {
  if (gameIsDead) {
    Engine::Log::Warning("Cannot call die more than 1 time!!!");
    return;
  }
  // Set before the ending runs, so a call to die() from within it only warns as well.
  gameIsDead = true;
  EndChapterGame(state);
}

bool MainGameScript::PlayedFromChapter() {
  ActionList* list = ActionList::currentChapter();
  const InterfaceAction* action = list ? list->CurrentAction() : nullptr;
  return action && action->type == ActionType::GAME && action->target == Engine::Scenes::ActiveName();
}

void MainGameScript::EndChapterGame(int state) {
  ScoreKeeper::KeepResult(Engine::Scenes::ActiveName(), state == 1 ? 100.0f : 0.0f);
  // The scene is named "cap" + chapter + "game" + game number.
  std::string name = Engine::Scenes::ActiveName();
  if (name.rfind("cap", 0) == 0) name.erase(0, 3);
  // "cap2game3" has become "2game3", so game is "3". A missing number is logged, and the ending
  // still goes on.
  const auto split = name.find("game");
  const std::string game = split == std::string::npos ? "" : name.substr(split + 4);
  if (game.empty()) Engine::Log::Error("The game scene " + Engine::Scenes::ActiveName() + " has no game number.");

  Sound::SoundManager::getInstance()->StopAll();

  // The chapter comes from the open list, counted from 0, not from the scene's name. With index 1,
  // game "3" and state 1 the movie is "c2o3g.mp4".
  const int chapter = ActionList::currentChapterIndex() + 1;
  const std::string movie = "c" + std::to_string(chapter) + "o" + game + (state == 1 ? "g" : "b") + ".mp4";
  MovieConfig::Create({.targetMovie = movie,
                       .targetScene = "Interface_Capitol",
                       .useLoadingScreen = true,
                       .showRestartAndContinue = true,
                       .useActionListForNavigation = true});
  // The restart button after the outcome movie plays this game again.
  GameControl::lastOutroCapIndex = chapter;
  // stoi throws on an empty, non-numeric or too large number; the game index is then 0.
  try {
    GameControl::lastOutroGameIndex = std::stoi(game);
  } catch (const std::exception&) {
    GameControl::lastOutroGameIndex = 0;
  }

  NavigationEventSystem::getInstance()->dispatchNavivigationStartEvent(
      MakeNavigationRequest(NavigationEventParams::NavigationTargetType::MOVIE, ""));
  if (ActionList* list = ActionList::currentChapter()) list->ProccessAction(true);
}

}  // namespace KivUtils::Interface
