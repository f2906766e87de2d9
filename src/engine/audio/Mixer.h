#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// What the mixer did with one play of a sound: tests and tools read it to see what sounded,
// for how long and how loud.
struct PlayRecord {
  std::uint64_t id = 0;
  std::string clip;          // clip name; "" for a pushed stream
  std::string group;         // output group
  std::string label;         // who played it (the scene object's name for an AudioSource)
  double startTime = 0;      // Clock::Time() when it started
  double endTime = -1;       // Clock::Time() once stopped or finished; -1 while it lasts
  double playedSeconds = 0;  // sound actually mixed, fades included
  float volume = 0;          // gain at the last mix: source volume × group volumes
  float peak = 0;            // largest sample it added to the output
  bool finished = false;     // reached its end by itself
};

class Playback;
namespace AudioDetail {
struct MixerState;
}

// Sums the playing voices into stereo float frames at kRate. The output side (the device's
// audio thread, or the frame clock when there is no device) calls Mix; any thread may start,
// change and stop voices through Playback. A short lock guards the voices; nothing blocking
// (decoding, file access) ever happens under it.
class Mixer {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kChannels = 2;
  // Starts, stops, pauses, seeks and volume changes ramp over this many frames (5 ms).
  static constexpr int kRampFrames = 240;

  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // The engine's mixer: fed to the sound device, or advanced by the frame clock (Audio).
  static Mixer& Main();

  // Writes `frames` stereo frames into out (replacing what was there).
  void Mix(float* out, std::size_t frames);

  // Decodes ahead for streamed clips. Called by the streaming thread, or by the frame-clock
  // output before each block so that headless runs are exact.
  void ServiceStreams();
  void StartStreamingThread();
  void StopStreamingThread();

  // Main thread: runs the end callbacks of voices that reached their end since the last call.
  void DispatchEnds();

  // Silences and forgets every voice at once and clears the trace (tests, shutdown).
  void Reset();

  std::vector<PlayRecord> Trace() const;
  void ClearTrace();
  std::size_t ActiveVoices() const;  // voices being mixed now
  std::uint64_t SoundsStarted() const;  // plays begun since the mixer was made
  float LastPeak() const;            // largest output sample of the last Mix

 private:
  friend class Playback;
  friend class AudioStream;
  std::shared_ptr<AudioDetail::MixerState> state_;
};

}  // namespace Engine
