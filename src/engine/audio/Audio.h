#pragma once
#include <vector>

#include "engine/audio/Mixer.h"

namespace Engine {

// The sound output of the engine's mixer. With a device, SDL's audio thread pulls 48 kHz float
// stereo in blocks of about 10 ms. Without one (the dummy driver in tests and headless runs,
// or no sound card), the mixer is advanced by the frame clock instead: playback time, fades,
// ends and the trace behave the same, deterministically, and nothing is heard. The frame loop
// reports ended sounds on the main thread either way.
class Audio {
 public:
  // False (and a warning) when no device opens; the app then runs silently.
  static bool OpenDevice();
  // On (before OpenDevice): the sound is mixed by the frame clock and queued to the device, so
  // sounds end at the same frame on any machine, with a device or without (recorded sessions).
  static void SetFollowFrameClock(bool on);
  static void CloseDevice();
  static bool HasDevice();

  // What played since the last ClearTrace (or Reset).
  static std::vector<PlayRecord> Trace();
  static void ClearTrace();
  // Silences every voice at once, clears the trace and puts the mixer groups back at full
  // volume (the play harness does it for every test).
  static void Reset();

  // The frame-loop step: advances the mixer by the frame clock when there is no device, then
  // reports ended sounds. Hooked into the loop at start-up; public for tools.
  static void FrameStep();
};

}  // namespace Engine
