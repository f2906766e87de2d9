/*
 * Sends a click on either button to the parent gate and opens the button's address in the browser
 * once the gate lets it through. Both buttons listen to the mouse events of their own object and
 * share OpenGuarded().
 */
#include "interface/SiteButton.h"

#include "data/Endpoints.h"
#include "engine/app/Platform.h"
#include "engine/scene/ComponentRegistry.h"
#include "events/MouseEventSystem.h"
#include "interface/ParentGate.h"

KIV_COMPONENT(KivUtils::Interface::SiteButton);
KIV_COMPONENT(KivUtils::Interface::PlayStoreButton);

namespace KivUtils::Interface {

void SiteButton::OpenGuarded(const std::string& address) {
  // The address is captured by copy because the gate may run the action long after this call and
  // its reference have ended.
  ParentGate::Guard([address] { Engine::Platform::OpenURL(address); });
}

void SiteButton::OnStart() {
  // Only this button has a default address; PlayStoreButton uses its url as it stands.
  if (url.empty()) url = Data::Endpoints::Get().publisherSite;
  Object().GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<SiteButton>(this),
                                                                      &SiteButton::clicked);
}

void SiteButton::clicked(Engine::SceneObject*, Events::MouseEventType type) {
  if (type == Events::MouseEventType::CLICK) OpenGuarded(url);
}

void PlayStoreButton::OnStart() {
  Object().GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<PlayStoreButton>(this), &PlayStoreButton::clicked);
}

void PlayStoreButton::clicked(Engine::SceneObject*, Events::MouseEventType type) {
  if (type == Events::MouseEventType::CLICK) SiteButton::OpenGuarded(url);
}

}  // namespace KivUtils::Interface
