/*
 * Captures the transform, and the sprite colour when asked, once in OnCreate; DoReset can then
 * write them back any number of times, but only after OnCreate has run.
 */
#include "game_util/ObjectResetter.h"

#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::GameUtil::ObjectResetter);

namespace KivUtils::GameUtil {

void ObjectResetter::OnCreate() {
  position = transform().Position();
  localScale = transform().LocalScale();
  rotation = transform().EulerAngles();
  if (!ResetColor) return;
  sprite = Get<Engine::SpriteRenderer>();
  if (!sprite) throw std::logic_error("ObjectResetter on \"" + Object().Name() + "\" resets a colour but has no sprite renderer!");
  color = sprite->color;
}

void ObjectResetter::DoReset() {
  transform().SetPosition(position);
  transform().SetLocalScale(localScale);
  transform().SetEulerAngles(rotation);
  // A renderer that is gone, or was not fetched because ResetColor was off at creation, is
  // skipped.
  if (ResetColor)
    if (Engine::SpriteRenderer* s = sprite.Get()) s->color = color;
}

}  // namespace KivUtils::GameUtil
