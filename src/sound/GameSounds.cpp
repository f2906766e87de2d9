#include "sound/GameSounds.h"

#include "sound/AudibleSound.h"

namespace KivUtils::Sound {

void GameSounds::SetUpSounds() {
  SoundManager::reset();
  _sManager = SoundManager::getInstance();
  _soundClips = _sManager->addSounds(_clips, SoundManager::VOICE);
  _goodFXSoundclip = _sManager->addSound(_goodFXClip, SoundManager::SFX);
  _endGameFXSoundclip = _sManager->addSound(_endGameFXClip, SoundManager::SFX);
  _badFXSoundclip = _sManager->addSound(_badFXClip, SoundManager::SFX);
}

std::shared_ptr<SoundClip> GameSounds::AddEffect(const std::shared_ptr<Engine::AudioClip>& clip) {
  return _sManager ? _sManager->addSound(clip, SoundManager::SFX) : nullptr;
}

void GameSounds::PlaySound(const std::shared_ptr<SoundClip>& clip) const {
  if (!_sManager || !clip || !clip->Clip()) return;
  // A spoken line never talks over another (the introduction asked again, a name): the one
  // asked for last is the one heard.
  if (const auto layer = clip->ParentLayer(); layer && layer == _sManager->getLayerByName(SoundManager::VOICE))
    for (const auto& sound : _sManager->getAudibleSoundsByLayer(layer))
      if (sound && sound->isPlaying() && sound->Sound() != clip) sound->Stop();
  _sManager->Play(clip);
}

}  // namespace KivUtils::Sound
