/*
 * Plays guidance lines on the voice layer and withdraws them when another line starts. SayIfQuiet
 * checks for silence, plays the clip and records it; a system run after the frame compares that
 * record with the other playing sounds.
 */
#include "app/VoiceGuide.h"

#include <vector>

#include "engine/scene/Loop.h"
#include "sound/SoundManager.h"

using KivUtils::Sound::AudibleSound;
using KivUtils::Sound::SoundManager;

namespace {
// A weak pointer, so the record does not keep a finished sound alive; lock then gives null.
std::weak_ptr<AudibleSound>& guideLine() {
  static std::weak_ptr<AudibleSound> line;
  return line;
}

// Guidance gives way: when the scene starts a line of its own (a question, a name, a song's
// words) while guidance speaks, guidance falls silent within the frame.
void yieldToSceneLines() {
  const auto said = guideLine().lock();
  if (!said || !said->isPlaying()) return;
  const auto manager = SoundManager::Current();
  if (!manager) return;
  for (const auto& sound : manager->getAudibleSoundsByLayer(SoundManager::VOICE))
    if (sound && sound != said && sound->isPlaying()) {
      // Stopping before the reset leaves the scene's line alone on the layer, and the cleared
      // record ends later checks early.
      said->Stop();
      guideLine().reset();
      return;
    }
}
[[maybe_unused]] const auto yieldSystem =
    Engine::Loop::AddSystem(Engine::LoopPhase::AfterFrame, "voice guide", yieldToSceneLines);
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { guideLine().reset(); }), true);
}  // namespace

bool VoiceGuide::Speaking() {
  const auto manager = SoundManager::Current();
  if (!manager) return false;
  for (const auto& sound : manager->getAudibleSoundsByLayer(SoundManager::VOICE))
    if (sound && sound->isPlaying()) return true;
  return false;
}

std::shared_ptr<AudibleSound> VoiceGuide::SayIfQuiet(const std::shared_ptr<Engine::AudioClip>& clip) {
  if (!clip || Speaking()) return nullptr;
  auto manager = SoundManager::getInstance();
  auto said = manager->Play(manager->addSound(clip, SoundManager::VOICE));
  // Without this record the line would not give way to the scene.
  guideLine() = said;
  return said;
}
