/*
 * Holds the chapters and the index of the open one in function-local statics, and turns the action
 * a list stands on into navigation. ProccessAction settles currentIndex first, then hands the
 * current action to Proccess, which either creates a movie configuration or requests a game scene.
 * Screens choose a chapter by writing through currentChapterIndex(), so currentChapter() checks
 * the range again at each call.
 */
#include "interface/ActionList.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/scene/Scenes.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"
#include "interface/video/MovieConfig.h"
#include "engine/scene/Loop.h"

namespace KivUtils::Interface {

// -1 means that no chapter is chosen. Callers assign through the returned reference, and nothing
// checks the value here.
int& ActionList::currentChapterIndex() {
  static int index = -1;
  return index;
}

std::vector<std::unique_ptr<ActionList>>& ActionList::chapters() {
  static std::vector<std::unique_ptr<ActionList>> lists;
  return lists;
}

std::function<void()>& ActionList::PlayerTakesConfig() {
  static std::function<void()> f;
  return f;
}

namespace {
// Starts clean at every reset of the frame loop (each test, the end of a run).
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { ActionList::ResetForTests(); }), true);
}  // namespace

void ActionList::ResetForTests() {
  chapters().clear();
  currentChapterIndex() = -1;
  PlayerTakesConfig() = nullptr;
}

// Returns the zero-based position of the new chapter. Each list sits behind a unique_ptr, so a
// pointer from currentChapter() stays valid when the vector grows.
int ActionList::AddCapitol(std::vector<InterfaceAction> tempActions) {
  chapters().push_back(std::make_unique<ActionList>(std::move(tempActions)));
  return static_cast<int>(chapters().size()) - 1;
}

ActionList* ActionList::currentChapter() {
  int i = currentChapterIndex();
  if (i < 0 || i >= static_cast<int>(chapters().size())) return nullptr;
  return chapters()[static_cast<std::size_t>(i)].get();
}

// Clamps a copy of the index and leaves currentIndex alone: with 3 actions, index 5 gives
// actions[2]. Null comes back only for an empty list.
InterfaceAction* ActionList::CurrentAction() {
  if (actions.empty()) return nullptr;
  int i = std::min(currentIndex, static_cast<int>(actions.size()) - 1);
  return &actions[static_cast<std::size_t>(std::max(0, i))];
}

void ActionList::ProccessAction(bool advanceBeforeProccess) {
  Engine::Log::Info("Action list processing called!");
  if (advanceBeforeProccess) ++currentIndex;
  if (currentIndex >= static_cast<int>(actions.size())) {
    // Past the end, the index goes back to the last entry that is not NONE before the main
    // interface loads. With lesson, game, NONE and index 3 it becomes 2, then 1. An empty list
    // gives -1, which is raised to 0.
    currentIndex = static_cast<int>(actions.size()) - 1;
    while (currentIndex > 0 && actions[static_cast<std::size_t>(currentIndex)].type == ActionType::NONE) --currentIndex;
    if (currentIndex < 0) currentIndex = 0;
    Navigator::getInstance()->LoadLevel("Interface");
    return;
  }
  InterfaceAction* action = CurrentAction();
  if (!action || action->type == ActionType::NONE) return;
  Proccess(*action);
}

void ActionList::Proccess(InterfaceAction& targetAction) {
  Engine::Log::Info("Processing:" + targetAction.ToString());
  using Target = NavigationEventParams::NavigationTargetType;
  if (targetAction.type != ActionType::GAME && targetAction.type != ActionType::JUMPER) {
    MovieConfig::Create({.targetMovie = targetAction.target + ".mp4",
                         .useLoadingScreen = true,
                         .showControlUI = targetAction.subType == ActionSubType::PART,
                         .useActionListForNavigation = true});
    // The configuration is created before this point because an active player scene gets no
    // navigation request, just the callback that takes the new configuration.
    const std::string& scene = Engine::Scenes::ActiveName();
    if (scene != "VideoPlayer" && scene != "AndroidVideoPlayer") {
      NavigationEventSystem::getInstance()->dispatchNavivigationStartEvent(MakeNavigationRequest(Target::MOVIE, ""));
    } else if (PlayerTakesConfig()) {
      PlayerTakesConfig()();
    }
    return;
  }
  Target t = targetAction.subType == ActionSubType::GAME_DIFICULTY ? Target::GAME_DIFICULTY : Target::GAME;
  NavigationEventSystem::getInstance()->dispatchNavivigationStartEvent(MakeNavigationRequest(t, targetAction.target));
}

// At the last action this stays put and returns false, whereas ProccessAction(true) would leave
// for the main interface.
bool ActionList::NextAction() {
  if (currentIndex + 1 < static_cast<int>(actions.size())) {
    ++currentIndex;
    return true;
  }
  return false;
}

InterfaceAction* ActionList::getActionAt(int index) {
  if (index < 0 || index >= static_cast<int>(actions.size())) return nullptr;
  return &actions[static_cast<std::size_t>(index)];
}

InterfaceAction& ActionList::getActionFromElement(const IElement& activeELement) {
  for (auto& a : actions) {
    auto e = a.element();
    if (e && e->isSameElementMetadata(&activeELement)) return a;
  }
  throw std::runtime_error("Could not find action with same definition as element!");
}

void ActionList::setCurrentActionFromElement(const IElement& activeELement) {
  InterfaceAction& a = getActionFromElement(activeELement);
  // The reference points into the contiguous actions vector, so pointer subtraction gives its
  // index. If the lookup throws, currentIndex keeps its old value.
  currentIndex = static_cast<int>(&a - actions.data());
}

}  // namespace KivUtils::Interface
