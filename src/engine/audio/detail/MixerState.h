#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/detail/AudioRing.h"
#include "engine/audio/detail/Decoding.h"

namespace Engine {
class AudioClip;
class MixerGroup;
}  // namespace Engine

namespace Engine::AudioDetail {

// A streamed clip being played: the file is decoded ahead into a ring by the streaming thread
// (or the frame-clock output), the mixer reads the ring.
struct ClipStream {
  std::shared_ptr<const AudioClip> clip;
  SoundFile file;
  Resampler rs;
  AudioRing ring;
  int channels = 1;
  std::mutex producerMutex;
  std::vector<float> raw, mixed, out;  // producer scratch
  // Guarded by the mixer lock: the mixer asks, the producer clears the ring and seeks.
  bool seekPending = false;
  std::int64_t seekTarget = 0;  // mixer frames
  std::atomic<bool> loop{false};
  std::atomic<bool> ended{false};  // the last frame is in the ring
  bool inputDone = false;

  bool Open(const std::shared_ptr<const AudioClip>& clip, std::string& error);
  void Fill(std::mutex& mixerMutex);
  std::size_t MemoryBytes() const;
};

// Sound pushed by another module (AudioStream).
struct PushFeed {
  AudioRing ring;
  Resampler rs;
  int inChannels = 2;
  std::vector<float> mixed, out;  // producer scratch
  std::atomic<bool> endMarked{false};
  std::atomic<std::uint64_t> consumed{0};
  std::atomic<std::size_t> underruns{0};
  std::size_t WritableFrames() const;
};

enum class VoiceState : std::uint8_t { Stopped, Playing, Paused };

// One sound in the mixer. Every field is guarded by the mixer lock.
struct Voice {
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<ClipStream> stream;
  std::shared_ptr<PushFeed> feed;
  VoiceState state = VoiceState::Stopped;
  std::int64_t pos = 0;  // next frame, at the mixer's rate
  double gain = 0;       // gain now; moves toward the target one ramp step per frame
  float volume = 1;
  bool loop = false;
  bool listed = false;    // in the mixer's active list
  bool tail = false;      // a fade-out left behind by a stop, pause, seek or clip change
  bool released = false;  // its Playback is gone
  std::shared_ptr<MixerGroup> group;
  std::string label;
  std::shared_ptr<PlayRecord> record;
  std::function<void()> onEnd;
};

struct EndedVoice {
  std::weak_ptr<Voice> voice;
  std::shared_ptr<PlayRecord> record;
};

struct MixerState {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<Voice>> active;
  std::deque<std::shared_ptr<PlayRecord>> trace;
  std::uint64_t nextRecord = 1;
  std::vector<EndedVoice> ended;
  std::vector<float> scratch;
  float lastPeak = 0, lastPeakAccum = 0;

  std::mutex streamsMutex;
  std::condition_variable streamsWake;
  std::vector<std::weak_ptr<ClipStream>> streams;
  std::thread streamer;
  bool stopStreamer = false;

  // All under `mutex`.
  void list(const std::shared_ptr<Voice>& v);
  void endRecord(Voice& v);
  void detachTail(Voice& v);
  void startStream(Voice& v);
  std::size_t fetch(Voice& v, std::size_t want, const float*& src, int& channels, bool& exhausted);
  void naturalEnd(const std::shared_ptr<Voice>& v);
  void render(const std::shared_ptr<Voice>& v, float* out, std::size_t frames);
  bool keep(const Voice& v) const;
};

}  // namespace Engine::AudioDetail
