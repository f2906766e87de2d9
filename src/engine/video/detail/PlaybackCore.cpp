/*
 * Plays one media file on up to three threads: a reader opens it and sorts its packets into two
 * queues, one thread decodes pictures into a short queue of timed frames, and another pushes sound
 * into an audio stream. The owner takes frames that are due and asks for clocks and end states. m_
 * guards the shared state and is released while reading and decoding; cv_ announces changes. Each
 * seek raises serial_, and packets and frames carry the serial they were made under, so leftovers
 * of an older position are recognised and dropped.
 */
#include "engine/video/detail/PlaybackCore.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/audio/AudioStream.h"
#include "engine/log/Log.h"

namespace Engine::VideoDetail {
namespace {
// 16 MiB over both queues together. It is tested before a read, so the last packet may go past it.
constexpr std::size_t kMaxQueuedBytes = 16u << 20;
constexpr std::size_t kEnoughPackets = 24;
// A microsecond of slack, so that rounding in the double times does not hold back a frame stamped
// 0.0400000001 at clock 0.04.
constexpr double kTimeEpsilon = 1e-6;
constexpr int kMaxSkips = 64;  // broken outputs in a row before waiting for the next packet

// Negative waits become zero, which makes a wait_for test its condition once and return.
std::chrono::nanoseconds toDuration(double seconds) {
  return std::chrono::nanoseconds(static_cast<long long>(std::max(0.0, seconds) * 1e9));
}
}  // namespace

// Returns before the file is opened; WaitOpened and GetPhase tell how that went. The thread starts
// in the body, when the members it uses exist.
PlaybackCore::PlaybackCore(std::string path, Options options) : path_(std::move(path)), options_(options) {
  reader_ = std::thread([this] { readerMain(); });
}

PlaybackCore::~PlaybackCore() {
  {
    // Set under the lock, so a thread between testing its condition and going to sleep cannot miss
    // the notification. Demuxer::Open also gets the flag's address and polls it without the lock.
    std::lock_guard lk(m_);
    stop_ = true;
  }
  cv_.notify_all();
  // The reader must be joined first: it assigns the other two thread objects, and only after it
  // has ended is their joinable() settled.
  if (reader_.joinable()) reader_.join();  // the decoder threads are started by the reader
  if (pictureThread_.joinable()) pictureThread_.join();
  if (soundThread_.joinable()) soundThread_.join();
}

PlaybackCore::Phase PlaybackCore::GetPhase() const {
  std::lock_guard lk(m_);
  return phase_;
}

// True also when opening failed; false means only that the time ran out.
bool PlaybackCore::WaitOpened(double timeoutSeconds) const {
  std::unique_lock lk(m_);
  return cv_.wait_for(lk, toDuration(timeoutSeconds), [&] { return phase_ != Phase::Opening; });
}

VideoInfo PlaybackCore::Info() const {
  std::lock_guard lk(m_);
  return info_;
}

Failure PlaybackCore::OpenFailure() const {
  std::lock_guard lk(m_);
  return openFailure_;
}

bool PlaybackCore::DecodesSound() const {
  std::lock_guard lk(m_);
  return sound_;
}

// --- reader ------------------------------------------------------------------------------------
bool PlaybackCore::queuesFull() const {
  if (pictures_.bytes + sounds_.bytes > kMaxQueuedBytes) return true;
  // With sound, both queues must hold 24 packets: at 40 pictures and 3 sounds reading goes on, so
  // uneven interleaving does not starve the sound thread.
  return pictures_.items.size() >= kEnoughPackets && (!sound_ || sounds_.items.size() >= kEnoughPackets);
}

// Opens everything before the decoder threads exist. From then on only this thread touches
// demuxer_, and each decoder belongs to its own thread, which is why they are used without the
// lock.
void PlaybackCore::readerMain() {
  Failure failure = demuxer_.Open(path_, &stop_);
  if (!failure) failure = pictureDecoder_.Open(demuxer_, options_.pictureThreads);
  bool sound = false;
  if (!failure && options_.sound && demuxer_.AudioStream()) {
    if (Failure f = soundDecoder_.Open(demuxer_, options_.sampleRate, options_.channels))
      Log::Warning("VIDEO: playing without sound: " + f.text);
    else
      sound = true;
  }
  if (!failure && !sound) demuxer_.DiscardAudio();
  {
    // Phase, info and sound flag change under one lock, so whoever sees Open also sees the
    // matching info.
    std::lock_guard lk(m_);
    if (failure) {
      phase_ = Phase::Failed;
      openFailure_ = failure;
    } else {
      phase_ = Phase::Open;
      info_ = demuxer_.Info();
      sound_ = sound;
    }
  }
  cv_.notify_all();
  if (failure || stop_) return;

  pictureThread_ = std::thread([this] { pictureMain(); });
  if (sound) soundThread_ = std::thread([this] { soundMain(); });

  PacketPtr packet = NewPacket();
  std::unique_lock lk(m_);
  while (!stop_) {
    // After the end of the file readEnded_ keeps the reader asleep until a seek or the stop.
    cv_.wait(lk, [&] { return stop_ || seekPending_ || (!readEnded_ && !queuesFull()); });
    if (stop_) break;
    if (seekPending_) {
      // Cleared before unlocking, so a Seek arriving during the slow demuxer call sets it again
      // and is handled in the next round.
      seekPending_ = false;
      const double target = serialStart_;
      const std::uint64_t serial = serial_;
      lk.unlock();
      const bool ok = demuxer_.Seek(target);
      lk.lock();
      if (!ok) Log::Warning("VIDEO: seeking in \"" + path_ + "\" failed");
      if (serial_ != serial) continue;  // a newer seek came in meanwhile
      // Only packets of older serials can be queued here, because those read while a seek was
      // pending are thrown away below.
      pictures_.Clear();
      sounds_.Clear();
      readEnded_ = false;
      runFailure_ = {};
      cv_.notify_all();
      continue;
    }
    lk.unlock();
    const int rc = demuxer_.Read(packet.get());
    lk.lock();
    if (seekPending_ || stop_) {  // the packet belongs to the old position
      av_packet_unref(packet.get());
      continue;
    }
    if (rc < 0) {
      readEnded_ = true;
      if (Failure f = demuxer_.EndCheck(rc)) runFailure_ = f;
      // A null packet is the end mark: it makes the decoder drain the pictures or samples it still
      // holds back.
      pictures_.items.push_back({nullptr, serial_});
      if (sound_) sounds_.items.push_back({nullptr, serial_});
      cv_.notify_all();
      continue;
    }
    PacketQueue* target = nullptr;
    if (packet->stream_index == demuxer_.VideoIndex()) target = &pictures_;
    if (sound_ && packet->stream_index == demuxer_.AudioIndex()) target = &sounds_;
    if (!target) {
      av_packet_unref(packet.get());
      continue;
    }
    // The size is counted before the packet is moved away; nextPacket subtracts the same amount.
    target->bytes += static_cast<std::size_t>(packet->size);
    target->items.push_back({std::move(packet), serial_});
    packet = NewPacket();
    cv_.notify_all();
  }
}

// Only records the request and returns; the reader does the seeking. Raising serial_ outdates all
// queued work at once, and dropping the old frames makes room for a waiting picture thread.
void PlaybackCore::Seek(double seconds) {
  {
    std::lock_guard lk(m_);
    ++serial_;
    serialStart_ = std::max(0.0, seconds);
    seekPending_ = true;
    dropStaleFrames();
  }
  cv_.notify_all();
}

// Needs lk held and returns with it held. False only on stop; the packet may be outdated, so
// callers compare its serial.
bool PlaybackCore::nextPacket(PacketQueue& queue, std::unique_lock<std::mutex>& lk, QueuedPacket& out) {
  cv_.wait(lk, [&] { return stop_ || !queue.items.empty(); });
  if (stop_) return false;
  out = std::move(queue.items.front());
  queue.items.pop_front();
  if (out.packet) queue.bytes -= static_cast<std::size_t>(out.packet->size);
  cv_.notify_all();  // the reader may go on
  return true;
}

// --- pictures ----------------------------------------------------------------------------------
std::unique_ptr<VideoFrame> PlaybackCore::takeBuffer() {
  if (pool_.empty()) return std::make_unique<VideoFrame>();
  auto f = std::move(pool_.back());
  pool_.pop_back();
  return f;
}

void PlaybackCore::dropStaleFrames() {
  // Frames are appended in serial order, so the outdated ones are at the front: serials 3, 3, 4
  // with serial_ at 4 lose the first two.
  while (!frames_.empty() && frames_.front().serial != serial_) {
    pool_.push_back(std::move(frames_.front().frame));
    frames_.pop_front();
  }
}

void PlaybackCore::pictureMain() {
  std::uint64_t decoding = 0;  // serial the decoder state belongs to
  double start = 0;
  double lastEnd = 0;
  std::unique_lock lk(m_);
  while (!stop_) {
    QueuedPacket qp;
    if (!nextPacket(pictures_, lk, qp)) break;
    if (qp.serial != serial_) continue;
    const bool fresh = qp.serial != decoding;
    if (fresh) {
      start = serialStart_;
      lastEnd = start;
    }
    lk.unlock();
    // Clears pictures of the old position and also ends the drained state, in which the decoder
    // would take no more packets.
    if (fresh && decoding != 0) pictureDecoder_.Flush();
    decoding = qp.serial;
    pictureDecoder_.Send(qp.packet.get());
    lk.lock();
    int skipped = 0;
    for (;;) {
      auto buffer = takeBuffer();
      lk.unlock();
      const int r = pictureDecoder_.Receive(*buffer);
      lk.lock();
      // Counted since the last packet was sent: 63 skips call Receive again, the 64th falls
      // through and leaves the loop.
      if (r == kReceiveSkipped && decoding == serial_ && ++skipped < kMaxSkips) {
        pool_.push_back(std::move(buffer));
        continue;
      }
      if (r != kReceiveGot || decoding != serial_) {
        pool_.push_back(std::move(buffer));
        if (r == kReceiveEnded && decoding == serial_) {
          picturesEndedSerial_ = decoding;
          picturesEnd_ = lastEnd;
          // picturesDecoded_ runs across seeks, so a later seek past the last picture is no
          // failure. A read failure noted earlier is kept.
          if (picturesDecoded_ == 0 && !runFailure_)
            runFailure_ = {VideoError::DecodeFailed, "no picture of \"" + path_ + "\" could be decoded"};
          cv_.notify_all();
        }
        break;
      }
      // Decoding may begin before the target. For a seek to 1.00, a frame from 0.96 to 1.00 goes,
      // while one from 0.98 to 1.02 stays because it covers the target.
      if (buffer->time + buffer->duration <= start + kTimeEpsilon) {  // before the seek target
        pool_.push_back(std::move(buffer));
        continue;
      }
      // A full queue holds the decoder here until TakeDue makes room; a seek must wake it too,
      // since this frame is then outdated.
      cv_.wait(lk, [&] { return stop_ || frames_.size() < options_.frameQueue || decoding != serial_; });
      if (stop_ || decoding != serial_) {
        pool_.push_back(std::move(buffer));
        break;
      }
      lastEnd = std::max(lastEnd, buffer->time + buffer->duration);
      ++picturesDecoded_;
      frames_.push_back({decoding, std::move(buffer)});
      cv_.notify_all();
    }
  }
}

bool PlaybackCore::TakeDue(double clock, bool takeFirst, std::unique_ptr<VideoFrame>& slot) {
  bool took = false;
  {
    std::lock_guard lk(m_);
    dropStaleFrames();
    // Passes over late frames and keeps the newest due one: with frames at 0.00, 0.04 and 0.08 and
    // the clock at 0.05, slot ends with 0.04 and 0.08 stays queued. takeFirst accepts one frame
    // even ahead of the clock. Replaced buffers return to the pool.
    while (!frames_.empty() && (frames_.front().frame->time <= clock + kTimeEpsilon || (takeFirst && !took))) {
      if (slot) pool_.push_back(std::move(slot));
      slot = std::move(frames_.front().frame);
      frames_.pop_front();
      took = true;
    }
  }
  if (took) cv_.notify_all();
  return took;
}

bool PlaybackCore::HasPictureBeyond(double clock) const {
  std::lock_guard lk(m_);
  for (const auto& f : frames_)
    if (f.serial == serial_ && f.frame->time > clock + kTimeEpsilon) return true;
  return false;
}

// True means that waiting longer is pointless, not that a later picture exists: stop, failure and
// the end of the pictures count as well.
bool PlaybackCore::WaitDecodedBeyond(double clock, double timeoutSeconds) {
  std::unique_lock lk(m_);
  return cv_.wait_for(lk, toDuration(timeoutSeconds), [&] {
    if (stop_ || phase_ == Phase::Failed) return true;
    if (picturesEndedSerial_ == serial_ && !seekPending_) return true;
    std::size_t current = 0;
    for (const auto& f : frames_) {
      if (f.serial != serial_) continue;
      if (f.frame->time > clock + kTimeEpsilon) return true;
      ++current;
    }
    // With a full queue the decoder cannot go on until TakeDue is called, so waiting here would
    // only run into the timeout.
    return current >= options_.frameQueue;
  });
}

// The decoder being drained is not enough; its last frames must also have been taken.
bool PlaybackCore::PicturesEnded() const {
  std::lock_guard lk(m_);
  if (picturesEndedSerial_ != serial_ || seekPending_) return false;
  for (const auto& f : frames_)
    if (f.serial == serial_) return false;
  return true;
}

double PlaybackCore::PicturesEnd() const {
  std::lock_guard lk(m_);
  return picturesEnd_;
}

Failure PlaybackCore::RunFailure() const {
  std::lock_guard lk(m_);
  return runFailure_;
}

// --- sound -------------------------------------------------------------------------------------
bool PlaybackCore::pushSound(const AudioChunk& chunk, std::uint64_t serial, std::unique_lock<std::mutex>& lk) {
  const float* data = chunk.samples.data();
  std::size_t left = chunk.FrameCount();
  while (left > 0) {
    lk.unlock();
    // Pushed without the lock, so a seek can come in between; the rest of the chunk is then
    // dropped. Push may take only part: 100 stereo frames taken move data by 200 floats.
    const std::size_t n = options_.sound->Push(data, left);
    lk.lock();
    if (stop_ || serial != serial_) return false;
    data += n * static_cast<std::size_t>(chunk.channels);
    left -= n;
    if (n > 0) cv_.notify_all();
    // The stream is full: the mixer drains it in blocks of about 10 ms.
    if (left > 0) cv_.wait_for(lk, std::chrono::milliseconds(4), [&] { return stop_ || serial != serial_; });
  }
  return true;
}

void PlaybackCore::soundMain() {
  AudioStream& stream = *options_.sound;
  std::uint64_t decoding = 0;
  double start = 0;
  std::unique_lock lk(m_);
  while (!stop_) {
    QueuedPacket qp;
    if (!nextPacket(sounds_, lk, qp)) break;
    if (qp.serial != serial_) continue;
    const bool fresh = qp.serial != decoding;
    if (fresh) start = serialStart_;
    lk.unlock();
    if (fresh) {
      if (decoding != 0) soundDecoder_.Flush();
      stream.Flush();  // its played time now counts from this serial's first sample
    }
    decoding = qp.serial;
    soundDecoder_.Send(qp.packet.get());
    int skipped = 0;
    // Each round starts with the lock released. A continue therefore unlocks first, and a break
    // leaves with the lock held, as nextPacket needs it.
    for (;;) {
      AudioChunk chunk;
      const int r = soundDecoder_.Receive(chunk);
      lk.lock();
      if (r == kReceiveSkipped && decoding == serial_ && ++skipped < kMaxSkips) {
        lk.unlock();
        continue;
      }
      if (r != kReceiveGot || decoding != serial_) {
        if (r == kReceiveEnded && decoding == serial_) {
          lk.unlock();
          stream.MarkEnd();
          lk.lock();
          // The lock was released for MarkEnd, so the serial is compared again before the end is
          // recorded.
          if (decoding == serial_) soundEndedSerial_ = decoding;
          cv_.notify_all();
        }
        break;
      }
      // Trim what lies before the seek target.
      const double end = chunk.time + static_cast<double>(chunk.FrameCount()) / chunk.sampleRate;
      if (end <= start + kTimeEpsilon) {
        lk.unlock();
        continue;
      }
      if (chunk.time < start) {
        // Cuts whole frames: a chunk at 1.984375 s with 1024 frames at 48000 and a target of 2.0
        // loses 750 frames, 1500 floats in stereo, and keeps 274.
        auto skip = std::min(chunk.FrameCount(), static_cast<std::size_t>((start - chunk.time) * chunk.sampleRate));
        chunk.samples.erase(chunk.samples.begin(),
                            chunk.samples.begin() + static_cast<std::ptrdiff_t>(skip * static_cast<std::size_t>(chunk.channels)));
        chunk.time = start;
      }
      // The first chunk kept after a seek sets the clock's base, so sound that begins later than
      // the target still gets its true time.
      if (soundSerial_ != decoding) {
        soundSerial_ = decoding;
        soundBase_ = chunk.time;
      }
      if (!pushSound(chunk, decoding, lk)) break;
      lk.unlock();
    }
  }
}

// Gives -1 while there is no sound position for the current serial. Otherwise a base of 2.5 with
// 0.4 seconds played gives 2.9.
double PlaybackCore::SoundClock() const {
  std::lock_guard lk(m_);
  if (!sound_ || soundSerial_ != serial_ || seekPending_) return -1;
  return soundBase_ + options_.sound->PlayedSeconds();
}

bool PlaybackCore::WaitSoundQueued(double seconds, double timeoutSeconds) {
  std::unique_lock lk(m_);
  return cv_.wait_for(lk, toDuration(timeoutSeconds), [&] {
    // The end of the sound also satisfies the wait, since what remains may be shorter than the
    // amount asked for.
    return stop_ || !sound_ || soundEndedSerial_ == serial_ || options_.sound->QueuedSeconds() >= seconds;
  });
}

bool PlaybackCore::SoundEnded() const {
  std::lock_guard lk(m_);
  // A film without sound counts as ended at once; otherwise the decoder must be drained and the
  // stream's queue played out.
  if (!sound_) return true;
  if (soundEndedSerial_ != serial_ || seekPending_) return false;
  return options_.sound->QueuedSeconds() <= 0;
}

}  // namespace Engine::VideoDetail
