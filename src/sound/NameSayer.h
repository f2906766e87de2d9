#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"
#include "sound/AudibleSound.h"

namespace KivUtils::Sound {

class SoundManager;

// Says the name of the picture it sits on while the pointer rests there: the "VOICE" clip named
// like its scene object plays on enter and stops on exit. The clips are registered by whoever
// builds the scene's sounds.
class NameSayer : public Engine::Component {
 public:
  int type = 0;
  std::shared_ptr<AudibleSound> playingSound;
  std::shared_ptr<SoundManager> sManager;

  static void Describe(Engine::Fields<NameSayer>& f) { f("type", &NameSayer::type); }

  void mouseEnter();
  void mouseExit();
  void HandleMouseEvent(Engine::SceneObject* target, Events::MouseEventType eventType);

 protected:
  void OnStart() override;
  void OnDestroyed() override;
};

}  // namespace KivUtils::Sound
