#include "app/VoiceGuide.h"

#include "sound/SoundManager.h"

using KivUtils::Sound::SoundManager;

bool VoiceGuide::Speaking() {
  const auto manager = SoundManager::Current();
  if (!manager) return false;
  for (const auto& sound : manager->getAudibleSoundsByLayer(SoundManager::VOICE))
    if (sound && sound->isPlaying()) return true;
  return false;
}

std::shared_ptr<KivUtils::Sound::AudibleSound> VoiceGuide::SayIfQuiet(const std::shared_ptr<Engine::AudioClip>& clip) {
  if (!clip || Speaking()) return nullptr;
  auto manager = SoundManager::getInstance();
  return manager->Play(manager->addSound(clip, SoundManager::VOICE));
}
