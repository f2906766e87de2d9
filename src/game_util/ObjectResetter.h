#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"

namespace KivUtils::GameUtil {

// Remembers where its object stood at creation (place, size, turn and, with ResetColor, its
// sprite's colour) and puts it back on DoReset.
class ObjectResetter : public Engine::Component {
 public:
  bool ResetColor = false;

  static void Describe(Engine::Fields<ObjectResetter>& f) { f("ResetColor", &ObjectResetter::ResetColor); }

  void DoReset();

 protected:
  void OnCreate() override;

 private:
  Engine::Vec3 position, localScale, rotation;
  Engine::Color color;
  Engine::Handle<Engine::SpriteRenderer> sprite;
};

}  // namespace KivUtils::GameUtil
