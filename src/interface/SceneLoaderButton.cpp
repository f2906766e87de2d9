/*
 * Turns a click on the button into a LoadLevel call on the navigator, after the base class has
 * handled the event.
 */
#include "interface/SceneLoaderButton.h"

#include "engine/scene/ComponentRegistry.h"
#include "interface/navigation/Navigator.h"

KIV_COMPONENT(KivUtils::Interface::SceneLoaderButton);

namespace KivUtils::Interface {

void SceneLoaderButton::OnStart() {
  // Spaces, tabs and line breaks alone also count as blank.
  if (sceneToLoad.find_first_not_of(" \t\r\n") == std::string::npos) sceneToLoad = Object().Name();
}

void SceneLoaderButton::buttonEvent(Engine::SceneObject* target, Events::MouseEventType type) {
  InterfaceButton::buttonEvent(target, type);
  if (type == Events::MouseEventType::CLICK) Navigator::getInstance()->LoadLevel(sceneToLoad);
}

}  // namespace KivUtils::Interface
