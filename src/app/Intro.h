#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"
#include "sound/SoundClip.h"
#include "sound/SoundManager.h"
#include "visual/ObjectSequence.h"

// The scene "Intro": shows the chosen game's picture, speaks its introduction and then opens the
// game. Skip opens it at once, back returns to the main interface; only the first of the three
// takes effect.
class Intro : public Engine::Component {
 public:
  Engine::Handle<KivUtils::Visual::ObjectSequence> _introImageSequence;  // one child per chapter
  std::shared_ptr<Engine::AudioClip> _introAudioClip;
  Engine::Handle<Engine::SceneObject> _skipButton;
  Engine::Handle<Engine::SceneObject> _backButton;
  std::shared_ptr<KivUtils::Sound::SoundManager> _soundManager;
  std::shared_ptr<KivUtils::Sound::SoundClip> _soundClip;
  bool _canClick = true;

  static void Describe(Engine::Fields<Intro>& f) {
    f("_introImageSequence", &Intro::_introImageSequence)("_skipButton", &Intro::_skipButton)(
        "_backButton", &Intro::_backButton);
  }

  void Skip(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void DoBack(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void DisableClick() { _canClick = false; }

 protected:
  void OnStart() override;

 private:
  void leaveFor(const std::string& scene);
  void showPicture(int chapter, int game);
  Engine::Routine skipWhenIdle();
};
