#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/Mixer.h"

namespace Engine {

class AudioClip;
class MixerGroup;
namespace AudioDetail {
struct Voice;
}

// One voice of a mixer: plays a clip (or a pushed stream) with a volume, loop flag and output
// group. Thread-safe. AudioSource is the component over it; engine modules may use it
// directly. Destroying it fades the sound out instead of cutting it.
class Playback {
 public:
  explicit Playback(Mixer& mixer = Mixer::Main());
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  void SetClip(std::shared_ptr<AudioClip> clip);  // stops what played
  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }

  void Play();     // stopped: from Time(); paused: resumes; playing: goes on
  void Pause();
  void UnPause();  // resumes only a paused voice
  void Stop();     // back to the start
  bool IsPlaying() const;
  bool IsPaused() const;

  double Time() const;  // seconds into the clip
  void SetTime(double seconds);  // clamped to 0…length; at the length a non-looping voice ends

  void SetVolume(float volume);  // 0…1
  float Volume() const;
  void SetLoop(bool loop);
  bool Loop() const;
  void SetOutput(std::shared_ptr<MixerGroup> group);
  std::shared_ptr<MixerGroup> Output() const;
  void SetLabel(std::string label);  // shown in the trace

  // Called on the main thread (Mixer::DispatchEnds) each time the sound reaches its end.
  void OnEnd(std::function<void()> fn);

 private:
  friend class AudioStream;
  std::shared_ptr<AudioDetail::MixerState> mixer_;
  std::shared_ptr<AudioDetail::Voice> voice_;
  std::shared_ptr<AudioClip> clip_;
};

}  // namespace Engine
