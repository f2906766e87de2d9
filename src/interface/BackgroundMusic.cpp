/*
 * Plays the clip in a loop from the component's start and keeps the playback handle, so that
 * destruction can stop it. Without a clip, or when Play returns null, it stays silent.
 */
#include "interface/BackgroundMusic.h"

#include "engine/scene/ComponentRegistry.h"
#include "sound/SoundManager.h"

KIV_COMPONENT(KivUtils::Interface::BackgroundMusic);

namespace KivUtils::Interface {

void BackgroundMusic::OnStart() {
  if (!clip) return;
  auto manager = Sound::SoundManager::getInstance();
  auto sound = manager->addSound(clip, Sound::SoundManager::BACKGROUND);
  sound->SetRelativeVolume(relativeVolume);
  playing_ = manager->Play(sound, &Object(), false);
  if (playing_) playing_->SetLoop(true);
}

void BackgroundMusic::OnDestroyed() {
  if (playing_) playing_->Stop();
  playing_.reset();
}

}  // namespace KivUtils::Interface
