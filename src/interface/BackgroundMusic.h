#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"
#include "sound/AudibleSound.h"

namespace KivUtils::Interface {

// Music of a menu scene: its clip loops on the "BACKGROUND" layer while the scene lives, at the
// volume the settings give that layer.
class BackgroundMusic : public Engine::Component {
 public:
  std::shared_ptr<Engine::AudioClip> clip;
  float relativeVolume = 1;

  static void Describe(Engine::Fields<BackgroundMusic>& f) {
    f("clip", &BackgroundMusic::clip)("relativeVolume", &BackgroundMusic::relativeVolume);
  }

  Sound::AudibleSound* Playing() const { return playing_.get(); }

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  std::shared_ptr<Sound::AudibleSound> playing_;
};

}  // namespace KivUtils::Interface
