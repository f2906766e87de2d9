/*
 * Leaves a running game on a click on its object or on the back key: both routes meet in doExit,
 * which moves the current chapter's list back and then asks for navigation to the CAPITOL target.
 */
#include "interface/GameCloseButton.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "events/MouseEventSystem.h"
#include "interface/ActionList.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"

KIV_COMPONENT(KivUtils::Interface::GameCloseButton);

namespace KivUtils::Interface {

void GameCloseButton::OnStart() {
  Object().GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<GameCloseButton>(this),
                                                                      &GameCloseButton::clicked);
}

void GameCloseButton::OnFrame() {
  if (Engine::Input::BackKeyDown()) doExit();
}

void GameCloseButton::clicked(Engine::SceneObject*, Events::MouseEventType type) {
  if (type == Events::MouseEventType::CLICK) doExit();
}

void GameCloseButton::doExit() {
  // A request made while the navigator is loading is dropped without using up canExit, so a later
  // click still works.
  if (!canExit || Navigator::getInstance()->isLoading()) return;
  canExit = false;
  if (ActionList* chapter = ActionList::currentChapter()) {
    // With the index at 3, a NONE at 2 and a game at 1, the list ends on 1; it stops at 0 at the
    // latest.
    chapter->currentIndex = std::max(chapter->currentIndex - 1, 0);
    while (chapter->currentIndex > 0 && chapter->CurrentAction()->type == ActionType::NONE) --chapter->currentIndex;
  }
  NavigationEventSystem::getInstance()->dispatchNavivigationStartEvent(
      MakeNavigationRequest(NavigationEventParams::NavigationTargetType::CAPITOL, ""));
}

}  // namespace KivUtils::Interface
