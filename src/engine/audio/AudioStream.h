#pragma once
#include <cstddef>
#include <memory>

#include "engine/audio/Mixer.h"
#include "engine/audio/Playback.h"

namespace Engine {

class MixerGroup;
namespace AudioDetail {
struct PushFeed;
}

// Sound that another module decodes itself (video) and pushes into the mixer. One producer
// thread pushes interleaved float frames at its own rate and channel count; the stream
// converts them to the mixer's rate and queues up to `bufferSeconds`. Play, pause, volume and
// output work as for any voice. An empty queue plays silence and stops the clock.
//
//   AudioStream::Options o;
//   o.frequency = 44100;
//   auto s = AudioStream::Create(o);
//   s->Play();
//   // decoder thread:
//   std::size_t used = s->Push(samples, frames);   // fewer than `frames` when the queue is full
//   // clock for A/V sync: s->PlayedSeconds() of pushed sound has been heard since the last Flush.
class AudioStream {
 public:
  struct Options {
    int frequency = Mixer::kRate;
    int channels = 2;
    double bufferSeconds = 0.5;
    float volume = 1;
    std::shared_ptr<MixerGroup> output;
  };
  static std::shared_ptr<AudioStream> Create(const Options& options, Mixer& mixer = Mixer::Main());
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // Producer thread. Takes as many whole frames as fit and returns how many it took.
  std::size_t Push(const float* interleaved, std::size_t frames);
  std::size_t WritableFrames() const;  // input frames that fit now
  // Producer thread: drops everything queued and restarts the clock at 0 (after a seek).
  void Flush();
  // Producer thread: no more sound will come; the voice ends once the queue has played.
  void MarkEnd();

  double QueuedSeconds() const;
  double PlayedSeconds() const;
  std::size_t Underruns() const;  // mixes that found the queue empty while playing

  void Play() { playback_.Play(); }
  void Pause() { playback_.Pause(); }
  void Stop() { playback_.Stop(); }
  bool IsPlaying() const { return playback_.IsPlaying(); }
  void SetVolume(float v) { playback_.SetVolume(v); }
  float Volume() const { return playback_.Volume(); }
  void SetOutput(std::shared_ptr<MixerGroup> g) { playback_.SetOutput(std::move(g)); }
  Playback& Voice() { return playback_; }

 private:
  AudioStream(const Options& options, Mixer& mixer);
  Playback playback_;
  std::shared_ptr<AudioDetail::PushFeed> feed_;
};

}  // namespace Engine
