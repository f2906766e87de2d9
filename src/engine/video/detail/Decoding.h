#pragma once
// FFmpeg wrappers shared by the one-thread reader and the threaded playback. Internal to the
// video module: nothing outside it includes FFmpeg headers.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <memory>
#include <string>

#include "engine/video/VideoTypes.h"

namespace Engine::VideoDetail {

struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using AvFramePtr = std::unique_ptr<AVFrame, FrameFree>;
PacketPtr NewPacket();

// What a decoder's Receive gives back.
enum ReceiveResult : int {
  kReceiveEnded = -1,     // drained: nothing more until Flush
  kReceiveNeedsInput = 0, // send the next packet
  kReceiveGot = 1,        // the output was filled
  kReceiveSkipped = 2,    // a broken picture or chunk was dropped; call again
};

struct Failure {
  VideoError error = VideoError::None;
  std::string text;
  explicit operator bool() const { return error != VideoError::None; }
};

std::string AvErrorText(int code);

// Checks that a path names a readable regular file (devices and pipes could block a reader forever).
Failure CheckMediaFile(const std::string& path);

// The container: opens, picks the best picture and sound streams, reads packets, seeks.
class Demuxer {
 public:
  Demuxer() = default;
  ~Demuxer();
  Demuxer(const Demuxer&) = delete;
  Demuxer& operator=(const Demuxer&) = delete;

  // abort, when given, is polled during blocking reads; setting it makes them give up.
  Failure Open(const std::string& path, const std::atomic<bool>* abort);
  // 0, AVERROR_EOF, or another negative code (read failure).
  int Read(AVPacket* packet);
  // Once reading stopped with readResult: a failure when the data broke off (read error, or the
  // pictures end well before the duration the file states).
  Failure EndCheck(int readResult) const;
  bool Seek(double seconds);
  void DiscardAudio();  // the sound stream is skipped while reading

  AVStream* VideoStream() const { return video_ >= 0 ? fmt_->streams[video_] : nullptr; }
  AVStream* AudioStream() const { return audio_ >= 0 ? fmt_->streams[audio_] : nullptr; }
  int VideoIndex() const { return video_; }
  int AudioIndex() const { return audio_; }
  const VideoInfo& Info() const { return info_; }
  // Seconds of media time at which timestamps of every stream start (the common origin).
  double Origin() const { return origin_; }
  const std::string& Path() const { return path_; }

 private:
  AVFormatContext* fmt_ = nullptr;
  int video_ = -1, audio_ = -1;
  VideoInfo info_;
  double origin_ = 0;
  double videoDataEnd_ = 0;   // media time where the last picture packet read so far ends
  double videoDuration_ = 0;  // as stated by the file for the picture stream
  std::string path_;
};

// Picture decoding with conversion to RGBA.
class PictureDecoder {
 public:
  PictureDecoder() = default;
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  Failure Open(const Demuxer& demuxer, int threads);
  // Hands over a packet; null starts draining. Returns false for a packet the decoder rejected.
  bool Send(const AVPacket* packet);
  int Receive(VideoFrame& out, bool convert = true);  // a ReceiveResult
  void Flush();

 private:
  AVCodecContext* ctx_ = nullptr;
  SwsContext* sws_ = nullptr;
  AvFramePtr frame_;
  AVRational timeBase_{1, 1};
  double origin_ = 0;
  double frameStep_ = 0;
  double nextTime_ = 0;
};

// Sound decoding with conversion to interleaved float at a fixed rate and channel count.
class SoundDecoder {
 public:
  SoundDecoder() = default;
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  Failure Open(const Demuxer& demuxer, int outRate, int outChannels);
  bool Send(const AVPacket* packet);
  int Receive(AudioChunk& out);  // a ReceiveResult
  void Flush();

 private:
  AVCodecContext* ctx_ = nullptr;
  SwrContext* swr_ = nullptr;
  AvFramePtr frame_;
  AVRational timeBase_{1, 1};
  double origin_ = 0;
  int outRate_ = 48000, outChannels_ = 2;
  double nextTime_ = 0;
  bool haveTime_ = false;
};

}  // namespace Engine::VideoDetail
