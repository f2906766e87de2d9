#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"
#include "sound/SoundClip.h"
#include "sound/SoundManager.h"

// The scene "Outro" after a game: speaks the game's closing line and offers to continue (the
// main interface) or to play the same game again, without its introduction.
class Outro : public Engine::Component {
 public:
  Engine::Handle<Engine::SceneObject> _continuaButton;
  Engine::Handle<Engine::SceneObject> _replayButton;
  std::shared_ptr<Engine::AudioClip> _outroAudioClip;
  bool _canClick = true;
  std::shared_ptr<KivUtils::Sound::SoundManager> _soundManager;
  std::shared_ptr<KivUtils::Sound::SoundClip> _soundClip;

  static void Describe(Engine::Fields<Outro>& f) {
    f("_continuaButton", &Outro::_continuaButton)("_replayButton", &Outro::_replayButton);
  }

  void Replay(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void Continue(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);

 protected:
  void OnStart() override;

 private:
  void leaveFor(const std::string& scene);
};
