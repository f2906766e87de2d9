/*
 * Puts this object at the character's world position and raises a background that sank below world
 * y 0; an empty handle skips its step.
 */
#include "games/platform_run/FollowHuman.h"

#include "engine/core/SceneObject.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(FollowHuman);

void FollowHuman::Follow() {
  if (Engine::SceneObject* human = humanTransform.Get()) transform().SetPosition(human->transform.Position());
  if (Engine::SceneObject* bg = bgTransform.Get()) {
    Engine::Vec3 p = bg->transform.Position();
    if (p.y < 0) {
      p.y = 0;
      bg->transform.SetPosition(p);
    }
  }
}
