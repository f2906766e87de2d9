/*
 * Puts the two buttons at x -1 and 1 when the scene starts, keeping each one's y and setting z to
 * 0.
 */
#include "interface/CustomInterface.h"

#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::Interface::CustomInterface);

namespace KivUtils::Interface {

void CustomInterface::OnStart() {
  auto place = [](Engine::SceneObject* o, float x) {
    if (!o) return;
    o->transform.SetPosition({x, o->transform.Position().y, 0});
  };
  place(_siteButton.Get(), -1);
  place(_playStoreButton.Get(), 1);
}

}  // namespace KivUtils::Interface
