/*
 * Connects a scene component to a voice in the mixer. The component's fields hold the wanted
 * settings, and the Playback is created only when playing or seeking first needs it. From then on
 * the setters pass changes on, and playback() brings the whole voice in line with the fields.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

KIV_COMPONENT(AudioSource);

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

Playback& AudioSource::playback() {
  if (!playback_) {
    playback_ = std::make_unique<Playback>();
    // The callback holds the key, not the pointer, so an end reported after the source is gone
    // finds nothing and raises nothing.
    const std::uint64_t key = Key();
    // Ends come from the mixer; the source may be gone by the time they are reported.
    playback_->OnEnd([key] {
      if (auto* self = dynamic_cast<AudioSource*>(Tracked::LookupKey(key))) self->Finished.Raise(*self);
    });
  }
  // Fields may have been set directly by a scene file since the last call.
  if (playbackClip_ != clip_) {
    // Done only on a real change, because Playback::SetClip stops the sound even when given the
    // same clip.
    playback_->SetClip(clip_);
    playbackClip_ = clip_;
  }
  volume_ = std::clamp(volume_, 0.0f, 1.0f);
  playback_->SetVolume(volume_);
  playback_->SetLoop(loop_);
  playback_->SetOutput(output_);
  playback_->SetLabel(Name());
  return *playback_;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  clip_ = std::move(clip);
  if (playback_) playback();
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (playback_) playback_->SetVolume(volume_);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (playback_) playback_->SetLoop(loop_);
}

void AudioSource::SetOutput(std::shared_ptr<MixerGroup> group) {
  output_ = std::move(group);
  if (playback_) playback_->SetOutput(output_);
}

void AudioSource::Play() { playback().Play(); }
void AudioSource::Pause() {
  if (playback_) playback_->Pause();
}
void AudioSource::UnPause() {
  // Goes through playback() so that fields changed during the pause apply before the sound
  // resumes.
  if (playback_) playback().UnPause();
}
void AudioSource::Stop() {
  if (playback_) playback_->Stop();
}
bool AudioSource::IsPlaying() const { return playback_ && playback_->IsPlaying(); }
bool AudioSource::IsPaused() const { return playback_ && playback_->IsPaused(); }
double AudioSource::Time() const { return playback_ ? playback_->Time() : 0.0; }
void AudioSource::SetTime(double seconds) { playback().SetTime(seconds); }

void AudioSource::OnStart() {
  if (playOnStart_) Play();
}

void AudioSource::OnDisabled() { Stop(); }

// Listeners are dropped first, so none of them hears from a source being destroyed.
void AudioSource::OnDestroyed() {
  Finished.Clear();
  playback_.reset();  // fades out in the mixer
}

}  // namespace Engine
