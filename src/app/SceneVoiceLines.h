#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

// Registers spoken lines of a scene on the "VOICE" layer, where the scene's name sayers find
// them by name.
class SceneVoiceLines : public Engine::Component {
 public:
  std::vector<std::shared_ptr<Engine::AudioClip>> clips;

  static void Describe(Engine::Fields<SceneVoiceLines>& f) { f("clips", &SceneVoiceLines::clips); }

 protected:
  void OnStart() override;
};
