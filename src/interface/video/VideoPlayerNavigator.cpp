#include "interface/video/VideoPlayerNavigator.h"

#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scenes.h"
#include "interface/ActionList.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"

namespace KivUtils::Interface {

void DefaultVideoPlayerNavigator::videoDone() {
  if (config && config->useActionListForNavigation) {
    if (ActionList* chapter = ActionList::currentChapter()) {
      // After a game's outcome film the child chooses between restart and continue.
      const InterfaceAction* action = chapter->CurrentAction();
      if (action && action->type == ActionType::GAME && action->subType != ActionSubType::NONE_BLOCKING_OUTRO) return;
      chapter->ProccessAction(true);
      return;
    }
  }
  loadScene(config ? config->targetScene : "Interface");
}

void DefaultVideoPlayerNavigator::doContinue() {
  // After a game's outcome film the list has already moved on to the next action. When that is
  // a game too, videoDone would wait for a choice the child just made: play it instead.
  if (config && config->useActionListForNavigation) {
    if (ActionList* chapter = ActionList::currentChapter()) {
      const InterfaceAction* action = chapter->CurrentAction();
      if (action && action->type == ActionType::GAME && action->subType != ActionSubType::NONE_BLOCKING_OUTRO) {
        chapter->ProccessAction(false);
        return;
      }
    }
  }
  videoDone();
}

void DefaultVideoPlayerNavigator::doSkip() {
  if (config && config->useActionListForNavigation) {
    if (ActionList* chapter = ActionList::currentChapter()) chapter->ProccessAction(true);
    return;
  }
  Navigator::getInstance()->LoadLevel(config ? config->targetScene : "Interface");
}

void DefaultVideoPlayerNavigator::goBack() {
  if (config && config->useActionListForNavigation) {
    NavigationEventSystem::getInstance()->dispatchNavivigationStartEvent(
        MakeNavigationRequest(NavigationEventParams::NavigationTargetType::CAPITOL, ""));
    return;
  }
  loadScene(config ? config->prevScene : "Interface");
}

void DefaultVideoPlayerNavigator::doRestart() {
  if (!config || config->prevScene.empty()) {
    // Replays the action before the film: the game whose outcome was shown.
    if (ActionList* chapter = ActionList::currentChapter()) {
      if (chapter->currentIndex > 0) --chapter->currentIndex;
      chapter->ProccessAction(false);
    }
    return;
  }
  Navigator::getInstance()->LoadLevel(config->prevScene);
}

void DefaultVideoPlayerNavigator::loadScene(const std::string& levelName) {
  if (!config || config->useLoadingScreen) {
    Navigator::getInstance()->LoadLevel(levelName);
    return;
  }
  Engine::Log::Info("Loading " + levelName + " " + config->ToString());
  if (!Engine::Scenes::Exists(levelName)) {
    Engine::Log::Error("Could not load level " + levelName + ": there is no such scene.");
    return;
  }
  Engine::Scenes::LoadInBackground(levelName);
}

}  // namespace KivUtils::Interface

KIV_COMPONENT(KivUtils::Interface::DefaultVideoPlayerNavigator);
