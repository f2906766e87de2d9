#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerGroup.h"
#include "engine/audio/Playback.h"
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Resources.h"

namespace Engine {

// Plays a clip from a scene object. Scene files set "clip" (a resource path), "volume" (0…1),
// "loop", "playOnStart" and "output" (a mixer group, "Mixer/Music"). Playing starts and stops
// with a few milliseconds of fade, so nothing clicks. Disabling or destroying the component
// stops its sound.
class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);  // stops what played
  float Volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0…1
  bool Loop() const { return loop_; }
  void SetLoop(bool loop);
  const std::shared_ptr<MixerGroup>& Output() const { return output_; }
  void SetOutput(std::shared_ptr<MixerGroup> group);
  bool PlayOnStart() const { return playOnStart_; }
  void SetPlayOnStart(bool on) { playOnStart_ = on; }

  void Play();     // stopped: from Time(); paused: resumes; playing: goes on
  void Pause();
  void UnPause();
  void Stop();     // stops and goes back to the start
  bool IsPlaying() const;
  bool IsPaused() const;
  double Time() const;
  void SetTime(double seconds);  // clamped to 0…length

  // Raised on the main thread, in the frame the clip ends by itself (not after Stop). Looping
  // sources never end.
  Event<AudioSource&> Finished;

  static void Describe(Fields<AudioSource>& f) {
    f("clip", &AudioSource::clip_)("volume", &AudioSource::volume_)("loop", &AudioSource::loop_)(
        "playOnStart", &AudioSource::playOnStart_)("output", &AudioSource::output_);
  }

 protected:
  void OnStart() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  Playback& playback();
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  bool loop_ = false;
  bool playOnStart_ = false;
  std::shared_ptr<MixerGroup> output_;
  std::unique_ptr<Playback> playback_;
  std::shared_ptr<AudioClip> playbackClip_;  // the clip the voice holds
};

}  // namespace Engine
