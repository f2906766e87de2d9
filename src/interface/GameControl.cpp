/*
 * Handles the two buttons offered after a game. Each click first marks the navigator's current
 * parameter with the CAPITOL target, then loads a scene directly through the navigator: a fixed
 * one for continue, one named from the static last-outro numbers for restart. Those numbers are
 * only read here, so they must be set before a restart click.
 */
#include "interface/GameControl.h"

#include "engine/scene/ComponentRegistry.h"
#include "events/MouseEventSystem.h"
#include "interface/navigation/Navigator.h"

KIV_COMPONENT(KivUtils::Interface::GameControl);

namespace KivUtils::Interface {
namespace {
void markChapterReturn(Navigator* navigator) {
  using T = NavigationEventParams::NavigationTargetType;
  // An existing parameter keeps its other fields; without one, a START parameter is created so the
  // target has somewhere to live.
  if (navigator->currentNavParam)
    navigator->currentNavParam->targetType = T::CAPITOL;
  else
    navigator->currentNavParam = std::make_shared<NavigationEventParams>(NavigationEventParams::EventType::START, T::CAPITOL, "");
}
}  // namespace

void GameControl::OnCreate() {
  // An empty handle leaves that button unwired and the other one still works.
  if (Engine::SceneObject* b = continueButton.Get())
    b->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<GameControl>(this),
                                                                  &GameControl::doContinueClick);
  if (Engine::SceneObject* b = restartButton.Get())
    b->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<GameControl>(this), &GameControl::doRestartClick);
}

void GameControl::doContinueClick(Engine::SceneObject*, Events::MouseEventType type) {
  if (type != Events::MouseEventType::CLICK) return;
  Navigator* navigator = Navigator::getInstance();
  markChapterReturn(navigator);
  navigator->LoadLevel("Interface_Capitol");
}

void GameControl::doRestartClick(Engine::SceneObject*, Events::MouseEventType type) {
  if (type != Events::MouseEventType::CLICK) return;
  Navigator* navigator = Navigator::getInstance();
  markChapterReturn(navigator);
  // Chapter 2 and game 3 give "cap2game3".
  navigator->LoadLevel("cap" + std::to_string(lastOutroCapIndex) + "game" + std::to_string(lastOutroGameIndex));
}

}  // namespace KivUtils::Interface
