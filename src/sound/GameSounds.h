#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Fields.h"
#include "sound/SoundClip.h"
#include "sound/SoundManager.h"

namespace KivUtils::Sound {

// The sounds every mini-game has: its voice lines and the right, wrong and end effects, set in the
// scene file, and the fresh sound manager they are registered with when the game starts. A game
// derives from it beside its game base and lists `f.Inherit<KivUtils::Sound::GameSounds>()`; a
// game's own effects (eating, click, pop, ...) are its fields, registered with AddEffect.
class GameSounds {
 public:
  std::vector<std::shared_ptr<Engine::AudioClip>> _clips;  // voice lines, registered only
  std::shared_ptr<Engine::AudioClip> _goodFXClip;
  std::shared_ptr<Engine::AudioClip> _endGameFXClip;
  std::shared_ptr<Engine::AudioClip> _badFXClip;

  static void Describe(Engine::Fields<GameSounds>& f) {
    f("_clips", &GameSounds::_clips)("_goodFXClip", &GameSounds::_goodFXClip)(
        "_endGameFXClip", &GameSounds::_endGameFXClip)("_badFXClip", &GameSounds::_badFXClip);
  }

  virtual ~GameSounds() = default;

 protected:
  // A new sound manager for the game: the voice lines on "VOICE", the effects on "SFX".
  void SetUpSounds();
  // One more effect of the game's own, on "SFX".
  std::shared_ptr<SoundClip> AddEffect(const std::shared_ptr<Engine::AudioClip>& clip);
  // Plays a registered effect; a clip the scene left unset plays nothing.
  void PlaySound(const std::shared_ptr<SoundClip>& clip) const;

  std::shared_ptr<SoundManager> _sManager;
  std::vector<std::shared_ptr<SoundClip>> _soundClips;
  std::shared_ptr<SoundClip> _goodFXSoundclip;
  std::shared_ptr<SoundClip> _endGameFXSoundclip;
  std::shared_ptr<SoundClip> _badFXSoundclip;
};

}  // namespace KivUtils::Sound
