#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Sound {

// Hosts the completion routines of the sounds played on its scene object. Its destruction
// (the object went with its scene) drops the sound manager.
class SoundManagerEventProccessor : public Engine::Component {
 public:
  static void Describe(Engine::Fields<SoundManagerEventProccessor>&) {}

 protected:
  void OnDestroyed() override;
};

}  // namespace KivUtils::Sound
