/*
 * Mixes voices into stereo blocks and carries the control calls that change them. Playback methods
 * edit a voice under the mixer's mutex; Mix holds the same mutex while it fetches each active
 * voice's frames, applies a gain ramp and adds them to the output. Streamed clips and pushed
 * streams reach it through ring buffers, which a streaming thread or an outside producer fills. A
 * sound that is cut off hands its state to a separate tail voice that fades out. Natural ends are
 * queued during mixing, and their callbacks run later from DispatchEnds.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioStream.h"
#include "engine/audio/MixerGroup.h"
#include "engine/audio/Playback.h"
#include "engine/audio/detail/MixerState.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace Engine {
namespace AudioDetail {
namespace {

constexpr std::size_t kTraceLimit = 4096;
constexpr double kStep = 1.0 / Mixer::kRampFrames;
constexpr std::size_t kFileChunk = 1024;
constexpr double kStreamBufferSeconds = 0.5;

// One ramp step toward target. Kept in double so that a ramp of kRampFrames steps lands on
// its target in exactly that many frames.
double approach(double gain, double target) {
  const double d = target - gain;
  // The small tolerance absorbs rounding built up over many steps, which could otherwise leave a
  // tiny remainder and cost one more frame.
  if (std::fabs(d) <= kStep + 1e-12) return target;
  return d > 0 ? gain + kStep : gain - kStep;
}

// Adds `count` frames of src (1 or 2 channels) to the stereo dst, moving gain toward target
// by one ramp step per frame. A tail (fading out for good) stops as soon as it is silent.
// Returns the frames used.
std::size_t addFrames(float* dst, const float* src, int channels, std::size_t count, double& gain, double target,
                      bool stopAtSilence, float& peak) {
  std::size_t i = 0;
  const bool mono = channels == 1;
  // The gain moves before each frame is scaled, so a voice starting at 0 is already one step up on
  // its first frame. Once the target is reached, the plain loops below finish the block at a
  // constant gain.
  for (; i < count && gain != target; ++i) {
    gain = approach(gain, target);
    const auto g = static_cast<float>(gain);
    const float l = (mono ? src[i] : src[2 * i]) * g;
    const float r = (mono ? src[i] : src[2 * i + 1]) * g;
    dst[2 * i] += l;
    dst[2 * i + 1] += r;
    peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
  }
  if (stopAtSilence && gain <= 0) return i;
  if (i == count) return count;
  const auto g = static_cast<float>(gain);
  float p = peak;
  // A muted voice adds nothing but still reports all its frames as used, so its play time keeps
  // counting.
  if (g == 0) return count;
  if (mono) {
    for (std::size_t k = i; k < count; ++k) {
      const float s = src[k] * g;
      dst[2 * k] += s;
      dst[2 * k + 1] += s;
      p = std::max(p, std::fabs(s));
    }
  } else {
    for (std::size_t k = i; k < count; ++k) {
      const float l = src[2 * k] * g;
      const float r = src[2 * k + 1] * g;
      dst[2 * k] += l;
      dst[2 * k + 1] += r;
      p = std::max(p, std::max(std::fabs(l), std::fabs(r)));
    }
  }
  peak = p;
  return count;
}

}  // namespace

// ---- streamed clips ----

bool ClipStream::Open(const std::shared_ptr<const AudioClip>& c, std::string& error) {
  // The ring holds half a second at the mixer's rate. The work buffers fit one chunk each: raw
  // with the file's channels, mixed with the mixer's.
  clip = c;
  if (!file.Open(c->File(), error)) return false;
  channels = MixChannelsFor(file.Channels());
  if (!rs.Setup(channels, file.Frequency(), Mixer::kRate, error)) return false;
  ring.Allocate(static_cast<std::size_t>(Mixer::kRate * kStreamBufferSeconds), channels);
  raw.resize(kFileChunk * static_cast<std::size_t>(file.Channels()));
  mixed.resize(kFileChunk * static_cast<std::size_t>(channels));
  return true;
}

std::size_t ClipStream::MemoryBytes() const {
  return ring.Capacity() * static_cast<std::size_t>(channels) * sizeof(float) +
         (raw.capacity() + mixed.capacity() + out.capacity()) * sizeof(float);
}

// Decodes ahead until the ring has no room for another chunk. producerMutex admits one filler at a
// time. The mixer's mutex is held only to take over a seek, so decoding does not hold up Mix.
void ClipStream::Fill(std::mutex& mixerMutex) {
  std::lock_guard producer(producerMutex);
  bool seek = false;
  std::int64_t target = 0;
  {
    std::lock_guard lock(mixerMutex);
    if (seekPending) {
      // Clearing the ring, dropping the request and resetting ended happen under one lock. Until
      // then fetch sees seekPending and reads nothing, so no frames from the old position are
      // played.
      ring.Clear();
      seekPending = false;
      seek = true;
      target = seekTarget;
      ended.store(false, std::memory_order_release);
    }
  }
  if (seek) {
    // The target counts mixer frames and the file counts its own: 96000 at 48 kHz becomes 88200 in
    // a 44100 Hz file. The resampler is reset because its history belongs to the old position.
    const auto frame = static_cast<std::int64_t>(static_cast<double>(target) * file.Frequency() / Mixer::kRate);
    file.Seek(frame);
    rs.Reset();
    inputDone = false;
  }
  // After the end there is nothing to decode until a seek clears the flag.
  if (ended.load(std::memory_order_acquire)) return;
  const std::size_t ch = static_cast<std::size_t>(channels);
  int emptyReads = 0;
  // Room for the largest output of one chunk is required up front, so the writes below fit whole.
  while (ring.Writable() >= rs.MaxOutput(kFileChunk)) {
    std::size_t n = file.Read(raw.data(), kFileChunk);
    // A file that claims frames it cannot give must not spin here.
    emptyReads = n == 0 ? emptyReads + 1 : 0;
    // One empty read is normal when a looping file's length is a multiple of kFileChunk: the read
    // at the end gives 0 and the file goes back to its start. A second one in a row means that the
    // start gives nothing either.
    if (emptyReads > 1) {
      ended.store(true, std::memory_order_release);
      return;
    }
    if (n < kFileChunk && loop.load(std::memory_order_relaxed) && file.Frames() > 0) {
      // Loop without a gap: go on from the start in the same conversion.
      Downmix(raw.data(), n, file.Channels(), mixed.data());
      out.clear();
      rs.Process(mixed.data(), n, false, out);
      ring.Write(out.data(), out.size() / ch);
      file.Seek(0);
      continue;
    }
    const bool last = n < kFileChunk;
    Downmix(raw.data(), n, file.Channels(), mixed.data());
    out.clear();
    rs.Process(mixed.data(), n, last, out);
    ring.Write(out.data(), out.size() / ch);
    if (last) {
      ended.store(true, std::memory_order_release);
      return;
    }
  }
}

// ---- pushed streams ----

std::size_t PushFeed::WritableFrames() const {
  // Turns free mixer frames into input frames, keeping 64 back in case the conversion gives more
  // than the plain ratio. With room for 1000 and 44100 Hz input, 936 / 1.0884 allows 859 frames.
  const std::size_t room = ring.Writable();
  const std::size_t margin = 64;
  if (room <= margin) return 0;
  return static_cast<std::size_t>(static_cast<double>(room - margin) / rs.Ratio());
}

// ---- the mixer ----

namespace {
// A voice without a group still follows the master volume.
float groupGain(const Voice& v) { return v.group ? v.group->EffectiveVolume() : MixerGroup::Master()->Volume(); }

std::string groupName(const std::shared_ptr<MixerGroup>& g) { return g ? g->Name() : std::string("Master"); }

// Pushed sound has no known length and gives -1, which keeps it out of the looping branches in
// render.
std::int64_t voiceLength(const Voice& v) { return v.clip ? v.clip->MixFrames() : -1; }
}  // namespace

// Call with the mixer's mutex held. The flag keeps a voice from entering the list twice, which
// would mix it twice per block.
void MixerState::list(const std::shared_ptr<Voice>& v) {
  if (v->listed) return;
  v->listed = true;
  active.push_back(v);
}

// An end time that is already set stays. The voice lets go of the record, while the trace or a
// tail may still hold it.
void MixerState::endRecord(Voice& v) {
  if (v.record && v.record->endTime < 0) v.record->endTime = Clock::Time();
  v.record.reset();
}

// Moves the audible part of a voice into a new tail voice, so that the original can stop, seek or
// change clip at once while the old sound fades. With nothing audible to fade, only the stream is
// dropped. Call it before changing the clip or position and before endRecord, since the tail
// copies the clip, the position and the record. The voice's own state is left to the caller.
void MixerState::detachTail(Voice& v) {
  if (!v.listed || v.gain <= 0 || v.tail) {
    v.stream.reset();
    return;
  }
  auto t = std::make_shared<Voice>();
  t->tail = true;
  t->clip = v.clip;
  t->stream = std::move(v.stream);
  t->feed = v.feed;
  t->state = VoiceState::Playing;
  t->pos = v.pos;
  t->gain = v.gain;
  t->loop = v.loop;
  t->group = v.group;
  t->record = v.record;  // the fade still counts for the play it ends
  v.gain = 0;
  list(t);
}

// Call with the mixer's mutex held. A failed open leaves the voice without a stream; fetch then
// reports it as exhausted and render ends it.
void MixerState::startStream(Voice& v) {
  if (!v.clip || !v.clip->IsStreamed() || v.stream) return;
  auto s = std::make_shared<ClipStream>();
  std::string error;
  if (!s->Open(v.clip, error)) {
    Log::Warning("AUDIO: cannot stream \"" + v.clip->File().string() + "\": " + error);
    return;
  }
  s->loop.store(v.loop);
  // A new stream starts with a pending seek, so its first Fill moves the file to the voice's
  // position, be it the start, a resume point or a new time.
  s->seekPending = true;
  s->seekTarget = v.pos;
  v.stream = s;
  std::lock_guard lock(streamsMutex);
  streams.push_back(s);
  streamsWake.notify_one();
}

// Reads up to `want` frames of the voice's sound. Sets `src` to the data (in the clip, or in
// scratch) and `channels`; `exhausted` when nothing follows what was read (the end of the sound,
// or nothing to play at all). A stream that has nothing yet returns 0 without being exhausted.
std::size_t MixerState::fetch(Voice& v, std::size_t want, const float*& src, int& channels, bool& exhausted) {
  exhausted = false;
  if (v.clip && !v.clip->IsStreamed()) {
    channels = v.clip->MixChannels();
    const std::int64_t len = v.clip->MixFrames();
    // With 1000 frames, position 900 and 480 wanted, this gives 100, and the sound is exhausted. A
    // position at or past the end gives 0.
    const auto got = static_cast<std::size_t>(std::clamp<std::int64_t>(len - v.pos, 0, static_cast<std::int64_t>(want)));
    src = v.clip->MixSamples() + static_cast<std::size_t>(std::min(v.pos, len)) * static_cast<std::size_t>(channels);
    exhausted = v.pos + static_cast<std::int64_t>(got) >= len;
    return got;
  }
  AudioRing* ring = nullptr;
  if (v.stream) {
    if (v.stream->seekPending) return 0;
    ring = &v.stream->ring;
  } else if (v.feed) {
    ring = &v.feed->ring;
  } else {
    exhausted = true;  // nothing to play
    return 0;
  }
  channels = ring->Channels();
  scratch.resize(std::max(scratch.size(), want * static_cast<std::size_t>(channels)));
  const std::size_t got = ring->Read(scratch.data(), want);
  src = scratch.data();
  if (ring->Readable() == 0) {
    // The producer marks the end after its last write, so an empty ring then is the end.
    exhausted = v.stream ? v.stream->ended.load(std::memory_order_acquire)
                         : v.feed->endMarked.load(std::memory_order_acquire);
    // Only a pushed stream that has not ended counts an underrun. A tail that runs dry is just a
    // shorter fade.
    if (!exhausted && got < want && v.feed && !v.tail) v.feed->underruns.fetch_add(1, std::memory_order_relaxed);
  }
  if (v.feed) v.feed->consumed.fetch_add(got, std::memory_order_relaxed);
  return got;
}

// Runs inside Mix with the mutex held, so the callback is only queued here. The queue entry keeps
// the record, because the voice drops its own and may start a new play before DispatchEnds sets
// the end time. A tail ends without an event, as its sound was cut off.
void MixerState::naturalEnd(const std::shared_ptr<Voice>& v) {
  v->state = VoiceState::Stopped;
  v->pos = 0;
  v->gain = 0;
  v->stream.reset();
  if (v->tail) return;
  if (v->record) v->record->finished = true;
  ended.push_back({v, v->record});
  v->record.reset();
}

void MixerState::render(const std::shared_ptr<Voice>& vp, float* out, std::size_t frames) {
  Voice& v = *vp;
  const std::shared_ptr<PlayRecord> record = v.record;  // an end in this block forgets it
  // Volume and group changes only move the target, and the ramp in addFrames follows it without a
  // jump.
  const double target = v.tail || v.state != VoiceState::Playing ? 0.0 : double(v.volume) * groupGain(v);
  std::size_t n = 0;
  std::size_t mixed = 0;
  float peak = 0;
  while (n < frames && v.state == VoiceState::Playing) {
    if (v.tail && v.gain <= 0) break;
    std::size_t want = frames - n;
    // A tail needs no more than its fade; do not take more from a stream than that.
    if (v.tail) want = std::min<std::size_t>(want, static_cast<std::size_t>(v.gain / kStep) + 2);
    const float* src = nullptr;
    int channels = 1;
    bool exhausted = false;
    const std::size_t got = fetch(v, want, src, channels, exhausted);
    const std::size_t used = got ? addFrames(out + 2 * n, src, channels, got, v.gain, target, v.tail, peak) : 0;
    v.pos += static_cast<std::int64_t>(got);
    n += used;
    mixed += used;
    const std::int64_t len = voiceLength(v);
    // The producer wraps without telling the mixer, so the position is folded here: 48100 in a
    // clip of 48000 frames becomes 100.
    if (v.stream && v.loop && len > 0) v.pos %= len;
    if (used < got) break;  // a tail that went silent
    if (exhausted) {
      // Decoded clips loop here; streams loop in their producer and never run out. A streamed
      // clip without its stream (it could not be opened) ends: looping on nothing would spin here
      // with the mixer locked.
      if (v.loop && v.clip && !v.clip->IsStreamed() && len > 0) {
        // The same block goes on from the start, so the loop has no gap: at position 900 of 1000,
        // a block of 480 takes 100 frames from the end and 380 from the start.
        v.pos = 0;
        continue;
      }
      naturalEnd(vp);
      break;
    }
    if (got == 0) break;  // a stream still filling: silence, and the clock waits
  }
  // The copy taken at the top still reaches the record after naturalEnd has dropped it. A tail
  // adds its time and peak but leaves the volume alone, as its target of 0 would overwrite the
  // level that was played.
  if (record) {
    record->playedSeconds += static_cast<double>(mixed) / Mixer::kRate;
    record->peak = std::max(record->peak, peak);
    if (!v.tail) record->volume = static_cast<float>(target);
  }
  lastPeakAccum = std::max(lastPeakAccum, peak);
}

// Paused and stopped voices leave the list and return through Play. A voice waiting for its stream
// is still Playing and stays.
bool MixerState::keep(const Voice& v) const {
  if (v.tail) return v.gain > 0 && v.state == VoiceState::Playing;
  return v.state == VoiceState::Playing;
}

}  // namespace AudioDetail

using AudioDetail::MixerState;
using AudioDetail::Voice;
using AudioDetail::VoiceState;

Mixer::Mixer() : state_(std::make_shared<MixerState>()) {}

// The streaming thread uses this object, so it must be joined before the members go.
Mixer::~Mixer() { StopStreamingThread(); }

Mixer& Mixer::Main() {
  static Mixer m;
  return m;
}

void Mixer::Mix(float* out, std::size_t frames) {
  MixerState& m = *state_;
  // Voices add to the buffer, so it has to start at zero.
  std::fill(out, out + frames * kChannels, 0.0f);
  std::lock_guard lock(m.mutex);
  m.lastPeakAccum = 0;
  // Indexing: a render never adds voices, but keep it robust to it.
  for (std::size_t i = 0; i < m.active.size(); ++i) m.render(m.active[i], out, frames);
  std::erase_if(m.active, [&](const std::shared_ptr<Voice>& v) {
    if (m.keep(*v)) return false;
    // Clearing the flag lets a later Play list the voice again.
    v->listed = false;
    return true;
  });
  // Voices may sum past full scale: two at 0.8 make 1.6 and are cut to 1. lastPeak is the loudest
  // single voice, not the peak of this sum.
  for (std::size_t i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  m.lastPeak = std::min(1.0f, m.lastPeakAccum);
}

void Mixer::ServiceStreams() {
  MixerState& m = *state_;
  std::vector<std::shared_ptr<AudioDetail::ClipStream>> live;
  {
    std::lock_guard lock(m.streamsMutex);
    std::erase_if(m.streams, [](const std::weak_ptr<AudioDetail::ClipStream>& w) { return w.expired(); });
    for (auto& w : m.streams)
      if (auto s = w.lock()) live.push_back(std::move(s));
  }
  // Runs with streamsMutex released: startStream takes that lock while holding the mixer's mutex,
  // and Fill takes the mixer's mutex, so holding both here could deadlock. The shared pointers
  // keep each stream alive even if its voice drops it meanwhile.
  for (auto& s : live) s->Fill(m.mutex);
}

void Mixer::StartStreamingThread() {
  MixerState& m = *state_;
  std::lock_guard lock(m.streamsMutex);
  // A second call while the thread exists does nothing.
  if (m.streamer.joinable()) return;
  m.stopStreamer = false;
  m.streamer = std::thread([this] {
    MixerState& s = *state_;
    for (;;) {
      {
        std::unique_lock wait(s.streamsMutex);
        // Wakes early for a new stream or a stop, and otherwise after about 5 ms, to refill what
        // Mix has used.
        s.streamsWake.wait_for(wait, std::chrono::milliseconds(5));
        if (s.stopStreamer) return;
      }
      ServiceStreams();
    }
  });
}

void Mixer::StopStreamingThread() {
  MixerState& m = *state_;
  std::thread t;
  {
    std::lock_guard lock(m.streamsMutex);
    m.stopStreamer = true;
    m.streamsWake.notify_all();
    // The thread is moved out under the lock but joined after it: it needs streamsMutex to see the
    // stop flag, so joining inside would deadlock.
    t = std::move(m.streamer);
  }
  if (t.joinable()) t.join();
}

// Callbacks are copied under the lock and run after it, because they may call Playback methods
// that take the same mutex. Voices whose Playback is gone are skipped, but their records still get
// an end time.
void Mixer::DispatchEnds() {
  MixerState& m = *state_;
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard lock(m.mutex);
    for (auto& e : m.ended) {
      if (e.record && e.record->endTime < 0) e.record->endTime = Clock::Time();
      auto v = e.voice.lock();
      if (v && !v->released && v->onEnd) calls.push_back(v->onEnd);
    }
    m.ended.clear();
  }
  for (auto& fn : calls) fn();
}

// Cuts active voices without a tail and drops queued ends, so no end callback follows from them.
void Mixer::Reset() {
  MixerState& m = *state_;
  std::lock_guard lock(m.mutex);
  for (auto& v : m.active) {
    v->listed = false;
    v->gain = 0;
    v->state = VoiceState::Stopped;
    v->pos = 0;
    v->stream.reset();
    v->record.reset();
  }
  m.active.clear();
  m.ended.clear();
  m.trace.clear();
}

std::vector<PlayRecord> Mixer::Trace() const {
  std::lock_guard lock(state_->mutex);
  // Copies the records, since mixing goes on changing the originals.
  std::vector<PlayRecord> out;
  out.reserve(state_->trace.size());
  for (auto& r : state_->trace) out.push_back(*r);
  return out;
}

void Mixer::ClearTrace() {
  std::lock_guard lock(state_->mutex);
  state_->trace.clear();
}

std::size_t Mixer::ActiveVoices() const {
  std::lock_guard lock(state_->mutex);
  return state_->active.size();
}

std::uint64_t Mixer::SoundsStarted() const {
  std::lock_guard lock(state_->mutex);
  // Play takes its ids from nextRecord, and neither Reset nor ClearTrace sets it back, so the
  // count runs on across both.
  return state_->nextRecord - 1;
}

float Mixer::LastPeak() const {
  std::lock_guard lock(state_->mutex);
  return state_->lastPeak;
}

// ---- Playback ----

Playback::Playback(Mixer& mixer) : mixer_(mixer.state_), voice_(std::make_shared<Voice>()) {}

// The callback is cleared under the lock, so an end still in the queue no longer calls it. The
// tail belongs to the mixer's list and fades out without this object.
Playback::~Playback() {
  std::lock_guard lock(mixer_->mutex);
  Voice& v = *voice_;
  v.released = true;
  v.onEnd = nullptr;
  mixer_->detachTail(v);
  mixer_->endRecord(v);
  v.state = VoiceState::Stopped;
}

void Playback::SetClip(std::shared_ptr<AudioClip> clip) {
  std::lock_guard lock(mixer_->mutex);
  Voice& v = *voice_;
  mixer_->detachTail(v);
  mixer_->endRecord(v);
  clip_ = clip;
  // The clip is replaced only after detachTail, so the tail fades out the old one.
  v.clip = std::move(clip);
  v.state = VoiceState::Stopped;
  v.pos = 0;
}

void Playback::Play() {
  std::lock_guard lock(mixer_->mutex);
  Voice& v = *voice_;
  if (v.state == VoiceState::Playing) return;
  if (!v.clip && !v.feed) return;
  // Resuming from a pause keeps the same record, so one play with pauses is a single trace entry.
  // A stopped voice gets a new one.
  if (v.state == VoiceState::Stopped || !v.record) {
    auto r = std::make_shared<PlayRecord>();
    r->id = mixer_->nextRecord++;
    r->clip = v.clip ? v.clip->Name() : std::string();
    r->group = AudioDetail::groupName(v.group);
    r->label = v.label;
    r->startTime = Clock::Time();
    r->volume = v.volume * AudioDetail::groupGain(v);
    v.record = r;
    mixer_->trace.push_back(r);
    // Beyond the limit the oldest entry leaves the trace; a voice that still holds it goes on
    // writing to it.
    if (mixer_->trace.size() > AudioDetail::kTraceLimit) mixer_->trace.pop_front();
  }
  v.state = VoiceState::Playing;
  // Each start and resume fades in from silence.
  v.gain = 0;
  mixer_->startStream(v);
  mixer_->list(voice_);
}

void Playback::Pause() {
  std::lock_guard lock(mixer_->mutex);
  Voice& v = *voice_;
  if (v.state != VoiceState::Playing) return;
  // The tail takes the stream along, and the position stays where the pause came. Resuming opens a
  // new stream there, so the few frames of the fade are heard again.
  mixer_->detachTail(v);
  v.state = VoiceState::Paused;
}

void Playback::UnPause() {
  // IsPaused releases the mutex before Play locks it. Holding it across both calls would deadlock.
  if (IsPaused()) Play();
}

void Playback::Stop() {
  std::lock_guard lock(mixer_->mutex);
  Voice& v = *voice_;
  mixer_->detachTail(v);
  mixer_->endRecord(v);
  v.state = VoiceState::Stopped;
  v.pos = 0;
}

bool Playback::IsPlaying() const {
  std::lock_guard lock(mixer_->mutex);
  return voice_->state == VoiceState::Playing;
}

bool Playback::IsPaused() const {
  std::lock_guard lock(mixer_->mutex);
  return voice_->state == VoiceState::Paused;
}

double Playback::Time() const {
  std::lock_guard lock(mixer_->mutex);
  return static_cast<double>(voice_->pos) / Mixer::kRate;
}

void Playback::SetTime(double seconds) {
  std::lock_guard lock(mixer_->mutex);
  Voice& v = *voice_;
  // Pushed sound has no clip and cannot seek.
  if (!v.clip) return;
  const std::int64_t len = v.clip->MixFrames();
  // Rounded to a frame and clamped: 1.5 seconds is frame 72000 at 48 kHz, and a negative time is
  // 0.
  const auto frame = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::llround(seconds * Mixer::kRate)), 0, len);
  if (frame == v.pos && !v.clip->IsStreamed()) return;
  // The old position fades out while the new one fades in.
  mixer_->detachTail(v);
  v.pos = frame;
  // A voice that is not playing only remembers the position; the next Play opens the stream there.
  if (v.state == VoiceState::Playing) mixer_->startStream(v);
}

void Playback::SetVolume(float volume) {
  std::lock_guard lock(mixer_->mutex);
  voice_->volume = std::clamp(volume, 0.0f, 1.0f);
}

float Playback::Volume() const {
  std::lock_guard lock(mixer_->mutex);
  return voice_->volume;
}

void Playback::SetLoop(bool loop) {
  std::lock_guard lock(mixer_->mutex);
  voice_->loop = loop;
  // The producer reads the stream's own flag without the mixer's mutex, so the change has to be
  // copied to it.
  if (voice_->stream) voice_->stream->loop.store(loop);
}

bool Playback::Loop() const {
  std::lock_guard lock(mixer_->mutex);
  return voice_->loop;
}

void Playback::SetOutput(std::shared_ptr<MixerGroup> group) {
  std::lock_guard lock(mixer_->mutex);
  voice_->group = std::move(group);
  if (voice_->record) voice_->record->group = AudioDetail::groupName(voice_->group);
}

std::shared_ptr<MixerGroup> Playback::Output() const {
  std::lock_guard lock(mixer_->mutex);
  return voice_->group;
}

void Playback::SetLabel(std::string label) {
  std::lock_guard lock(mixer_->mutex);
  voice_->label = std::move(label);
}

void Playback::OnEnd(std::function<void()> fn) {
  std::lock_guard lock(mixer_->mutex);
  voice_->onEnd = std::move(fn);
}

// ---- AudioStream ----

std::shared_ptr<AudioStream> AudioStream::Create(const Options& options, Mixer& mixer) {
  return std::shared_ptr<AudioStream>(new AudioStream(options, mixer));
}

AudioStream::AudioStream(const Options& o, Mixer& mixer) : playback_(mixer), feed_(std::make_shared<AudioDetail::PushFeed>()) {
  auto& f = *feed_;
  // Options are raised to usable minimums: one channel, 1 Hz and 0.05 seconds, which is 2400
  // frames at 48 kHz.
  f.inChannels = std::max(1, o.channels);
  const int ch = AudioDetail::MixChannelsFor(f.inChannels);
  std::string error;
  if (!f.rs.Setup(ch, std::max(1, o.frequency), Mixer::kRate, error)) Log::Warning("AUDIO: stream conversion: " + error);
  f.ring.Allocate(static_cast<std::size_t>(Mixer::kRate * std::max(0.05, o.bufferSeconds)), ch);
  {
    std::lock_guard lock(playback_.mixer_->mutex);
    playback_.voice_->feed = feed_;
    playback_.voice_->volume = std::clamp(o.volume, 0.0f, 1.0f);
    playback_.voice_->group = o.output;
    playback_.voice_->label = "stream";
  }
}

AudioStream::~AudioStream() = default;

std::size_t AudioStream::WritableFrames() const { return feed_->WritableFrames(); }

std::size_t AudioStream::Push(const float* interleaved, std::size_t frames) {
  auto& f = *feed_;
  // Limited to what fits after conversion; the caller keeps the rest and offers it again. The last
  // flag stays false below, so consecutive pushes join without a seam.
  std::size_t n = std::min(frames, f.WritableFrames());
  if (n == 0) return 0;
  const std::size_t ch = static_cast<std::size_t>(f.ring.Channels());
  f.mixed.resize(n * ch);
  AudioDetail::Downmix(interleaved, n, f.inChannels, f.mixed.data());
  f.out.clear();
  f.rs.Process(f.mixed.data(), n, false, f.out);
  f.ring.Write(f.out.data(), f.out.size() / ch);
  return n;
}

void AudioStream::Flush() {
  {
    std::lock_guard lock(playback_.mixer_->mutex);
    // Mix reads the ring under this mutex, so clearing needs it too. The resampler is used by the
    // producer thread alone and is reset outside the lock.
    feed_->ring.Clear();
    feed_->consumed.store(0);
    feed_->endMarked.store(false);
  }
  feed_->rs.Reset();
}

void AudioStream::MarkEnd() {
  auto& f = *feed_;
  f.out.clear();
  // No input and the last flag make the resampler give out the frames it still holds, which would
  // otherwise be missing from the end.
  f.rs.Process(nullptr, 0, true, f.out);
  const std::size_t ch = static_cast<std::size_t>(f.ring.Channels());
  f.ring.Write(f.out.data(), f.out.size() / ch);
  f.endMarked.store(true, std::memory_order_release);
}

double AudioStream::QueuedSeconds() const { return static_cast<double>(feed_->ring.Readable()) / Mixer::kRate; }

double AudioStream::PlayedSeconds() const {
  // Counts frames taken from the queue at the mixer's rate, so silence during an underrun does not
  // move this clock.
  return static_cast<double>(feed_->consumed.load(std::memory_order_relaxed)) / Mixer::kRate;
}

std::size_t AudioStream::Underruns() const { return feed_->underruns.load(std::memory_order_relaxed); }

}  // namespace Engine
