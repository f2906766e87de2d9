/*
 * Sends a click and the back key down the same path, DoExit, which passes canExit and the target
 * scene to LeaveSceneOnce.
 */
#include "app/CustomGameCloseButton.h"

#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "events/MouseEventSystem.h"
#include "app/SceneExit.h"

KIV_COMPONENT(CustomGameCloseButton);

void CustomGameCloseButton::OnStart() {
  // An event system already on the object is reused; otherwise one is added.
  Object().GetOrAdd<KivUtils::Events::MouseEventSystem>()->MouseEvent.Subscribe(
      Engine::Handle<CustomGameCloseButton>(this), &CustomGameCloseButton::clicked);
}

void CustomGameCloseButton::OnFrame() {
  if (Engine::Input::BackKeyDown()) DoExit();
}

void CustomGameCloseButton::clicked(Engine::SceneObject*, KivUtils::Events::MouseEventType type) {
  if (type == KivUtils::Events::MouseEventType::CLICK) DoExit();
}

void CustomGameCloseButton::DoExit() { LeaveSceneOnce(canExit, "Interface"); }
