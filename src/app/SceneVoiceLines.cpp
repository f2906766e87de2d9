/*
 * Hands the clips set in the scene to the sound manager at start, passing over empty entries.
 */
#include "app/SceneVoiceLines.h"

#include "engine/scene/ComponentRegistry.h"
#include "sound/SoundManager.h"

KIV_COMPONENT(SceneVoiceLines);

void SceneVoiceLines::OnStart() {
  auto manager = KivUtils::Sound::SoundManager::getInstance();
  for (const auto& clip : clips)
    if (clip) manager->addSound(clip, KivUtils::Sound::SoundManager::VOICE);
}
