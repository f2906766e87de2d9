#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "sound/AudibleSound.h"

// Spoken guidance shares the "VOICE" layer with every other line: it speaks only into silence,
// so it never talks over an introduction, a question or a song's words, and it stops when the
// scene starts a line of its own while it speaks.
class VoiceGuide {
 public:
  // A line of the current sound manager's "VOICE" layer is playing.
  static bool Speaking();
  // Plays the clip on "VOICE" unless a line is playing; null when nothing was said.
  static std::shared_ptr<KivUtils::Sound::AudibleSound> SayIfQuiet(const std::shared_ptr<Engine::AudioClip>& clip);
};
