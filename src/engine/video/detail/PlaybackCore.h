#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/video/detail/Decoding.h"

namespace Engine {
class AudioStream;
}

namespace Engine::VideoDetail {

// One opened media file played on three worker threads: the reader (opens, reads packets,
// seeks), the picture decoder (into a short queue of RGBA frames) and the sound decoder (pushing
// into the mixer's stream, whose played time is the sound clock). Every seek starts a new serial; anything tagged with an
// older serial is dropped wherever it is met. Destruction stops and joins the threads; blocking
// reads are interrupted, so it never waits on a stuck file.
class PlaybackCore {
 public:
  struct Options {
    std::shared_ptr<AudioStream> sound;  // where the sound goes; none: it is not decoded
    int sampleRate = 48000;              // the stream's input format
    int channels = 2;
    int pictureThreads = 1;              // 720p H.264 takes a fraction of one core; 0: the decoder's choice
    std::size_t frameQueue = 4;
  };
  PlaybackCore(std::string path, Options options);
  ~PlaybackCore();
  PlaybackCore(const PlaybackCore&) = delete;
  PlaybackCore& operator=(const PlaybackCore&) = delete;

  enum class Phase { Opening, Open, Failed };
  Phase GetPhase() const;
  // Waits until opening has finished one way or the other; false on time-out.
  bool WaitOpened(double timeoutSeconds) const;
  VideoInfo Info() const;      // once Open
  Failure OpenFailure() const;  // once Failed
  bool DecodesSound() const;

  // Main thread.
  void Seek(double seconds);
  // Moves the last picture due at `clock` into slot (the previous content is recycled); with
  // takeFirst the first queued picture is taken whatever its time. True when slot changed.
  bool TakeDue(double clock, bool takeFirst, std::unique_ptr<VideoFrame>& slot);
  // Waits until a picture later than clock is queued, the pictures have ended, or the queue is
  // full; false on time-out.
  bool WaitDecodedBeyond(double clock, double timeoutSeconds);
  bool HasPictureBeyond(double clock) const;
  bool PicturesEnded() const;   // no picture of the current serial is left to come
  double PicturesEnd() const;   // media time where the last picture ends (once ended)
  Failure RunFailure() const;   // found at the end of the data: truncation, nothing decodable

  // Media time the mixer has played up to; < 0 until the sound of the current serial started.
  double SoundClock() const;
  bool SoundEnded() const;  // all sound of the current serial has been played (or there is none)
  // Waits until the stream holds this much sound (or the sound has all been pushed); false on time-out.
  bool WaitSoundQueued(double seconds, double timeoutSeconds);

 private:
  struct QueuedPacket {
    PacketPtr packet;  // null: end of data
    std::uint64_t serial = 0;
  };
  struct PacketQueue {
    std::deque<QueuedPacket> items;
    std::size_t bytes = 0;
    void Clear() {
      items.clear();
      bytes = 0;
    }
  };
  struct QueuedFrame {
    std::uint64_t serial = 0;
    std::unique_ptr<VideoFrame> frame;
  };

  void readerMain();
  void pictureMain();
  void soundMain();
  bool queuesFull() const;
  // Waits for the next packet of a queue (lock held); false once stopping.
  bool nextPacket(PacketQueue& queue, std::unique_lock<std::mutex>& lk, QueuedPacket& out);
  void dropStaleFrames();
  bool pushSound(const AudioChunk& chunk, std::uint64_t serial, std::unique_lock<std::mutex>& lk);
  std::unique_ptr<VideoFrame> takeBuffer();

  const std::string path_;
  const Options options_;
  std::atomic<bool> stop_{false};
  mutable std::mutex m_;
  mutable std::condition_variable cv_;

  Phase phase_ = Phase::Opening;
  Failure openFailure_;
  Failure runFailure_;
  VideoInfo info_;
  bool sound_ = false;

  std::uint64_t serial_ = 1;
  double serialStart_ = 0;  // seek target of the current serial
  bool seekPending_ = false;
  bool readEnded_ = false;
  PacketQueue pictures_, sounds_;

  std::deque<QueuedFrame> frames_;
  std::vector<std::unique_ptr<VideoFrame>> pool_;
  std::uint64_t picturesEndedSerial_ = 0;
  double picturesEnd_ = 0;
  long picturesDecoded_ = 0;

  std::uint64_t soundSerial_ = 0;       // serial whose sound the stream holds (flushed for it)
  double soundBase_ = 0;                // media time of the first sample pushed for it
  std::uint64_t soundEndedSerial_ = 0;  // serial whose sound has all been pushed

  Demuxer demuxer_;
  PictureDecoder pictureDecoder_;
  SoundDecoder soundDecoder_;
  std::thread reader_, pictureThread_, soundThread_;
};

}  // namespace Engine::VideoDetail
