/*
 * Wraps FFmpeg for the rest of the video code: Demuxer opens a file, picks its streams and reads
 * packets, PictureDecoder turns packets into RGBA pictures, and SoundDecoder turns them into float
 * samples at the requested rate. Both decoders follow the same cycle of Send and Receive until
 * input is needed, with a null packet to drain at the end and Flush after a seek. Times leave here
 * in seconds from the start of the media, because the container's start time is subtracted from
 * the timestamps.
 */
#include "engine/video/detail/Decoding.h"

#include "engine/video/detail/FfmpegLibraries.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace Engine::VideoDetail {
namespace fs = std::filesystem;

namespace {
void quietLibraries() {
  // The library's own console lines would duplicate (and outnumber) ours.
  static std::once_flag once;
  // The log level is global to the process and files may be opened on several threads, hence the
  // once flag.
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// FFmpeg polls this during blocking calls and gives up when it returns nonzero; the flag is atomic
// because another thread may set it.
int abortRequested(void* opaque) { return static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0; }

// A timestamp of 180000 in a 1/90000 time base is 2 s.
double seconds(int64_t ts, AVRational tb) { return static_cast<double>(ts) * av_q2d(tb); }

std::string quoted(const std::string& path) { return "\"" + path + "\""; }
}  // namespace

PacketPtr NewPacket() { return PacketPtr(av_packet_alloc()); }

std::string AvErrorText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// Checks the plain file problems first, so they get their own message instead of FFmpeg's general
// one. The error_code overloads report a failing query without throwing.
Failure CheckMediaFile(const std::string& path) {
  if (path.empty()) return {VideoError::InvalidPath, "no file name given"};
  std::error_code ec;
  auto status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return {VideoError::FileNotFound, "no file at " + quoted(path)};
  if (!fs::is_regular_file(status)) return {VideoError::FileNotFound, quoted(path) + " is not a regular file"};
  if (::access(path.c_str(), R_OK) != 0) return {VideoError::FileNotFound, quoted(path) + " cannot be read"};
  if (fs::file_size(path, ec) == 0 || ec) return {VideoError::CannotOpen, quoted(path) + " is empty"};
  return {};
}

// ---------------------------------------------------------------------------------------------
Demuxer::~Demuxer() {
  if (fmt_) avformat_close_input(&fmt_);
}

Failure Demuxer::Open(const std::string& path, const std::atomic<bool>* abort) {
  // Comes before the first FFmpeg call, including the one that sets the log level.
  if (std::string why; !OpenFfmpegLibraries(why)) return {VideoError::CannotOpen, "no video libraries: " + why};
  quietLibraries();
  path_ = path;
  if (Failure f = CheckMediaFile(path)) return f;
  // Allocated by hand so that the abort callback is already in place while avformat_open_input
  // reads.
  fmt_ = avformat_alloc_context();
  if (!fmt_) return {VideoError::CannotOpen, "out of memory opening " + quoted(path)};
  if (abort) {
    fmt_->interrupt_callback.callback = &abortRequested;
    fmt_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(abort);
  }
  int rc = avformat_open_input(&fmt_, path.c_str(), nullptr, nullptr);
  if (rc < 0) {  // fmt_ is freed and cleared by the call
    return {VideoError::CannotOpen, "cannot open " + quoted(path) + " (unknown format or damaged file: " + AvErrorText(rc) + ")"};
  }
  rc = avformat_find_stream_info(fmt_, nullptr);
  if (rc < 0) return {VideoError::CannotOpen, "cannot read the streams of " + quoted(path) + ": " + AvErrorText(rc)};

  // Every stream starts out discarded and the chosen ones are enabled below, so av_read_frame does
  // not return packets of the others. The first real video stream is noted as a fallback.
  for (unsigned i = 0; i < fmt_->nb_streams; ++i) {
    AVStream* st = fmt_->streams[i];
    st->discard = AVDISCARD_ALL;
    // A cover picture is a still, not a video.
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) && video_ < 0)
      video_ = static_cast<int>(i);
  }
  int best = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // FFmpeg's choice replaces the fallback unless it is a cover picture. A music file whose only
  // picture is its cover therefore ends as NoVideoStream.
  if (best >= 0 && !(fmt_->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC)) video_ = best;
  if (video_ < 0) return {VideoError::NoVideoStream, quoted(path) + " holds no video stream"};
  // Passing the video stream makes FFmpeg prefer sound from the same programme.
  int a = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, video_, nullptr, 0);
  audio_ = a >= 0 ? a : -1;

  AVStream* vs = fmt_->streams[video_];
  vs->discard = AVDISCARD_DEFAULT;
  if (audio_ >= 0) fmt_->streams[audio_]->discard = AVDISCARD_DEFAULT;

  // Some containers do not start at zero: with a start_time of 1400000 the origin is 1.4, and a
  // picture stamped 1.44 s is shown at 0.04 s.
  origin_ = fmt_->start_time != AV_NOPTS_VALUE ? static_cast<double>(fmt_->start_time) / AV_TIME_BASE : 0.0;
  info_.width = vs->codecpar->width;
  info_.height = vs->codecpar->height;
  AVRational sar = av_guess_sample_aspect_ratio(fmt_, vs, nullptr);
  // An unknown sample aspect counts as square. For 720x576 with 64:45 samples the result is 1024 /
  // 576, about 1.78.
  double sa = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
  info_.displayAspect = info_.height > 0 ? info_.width * sa / info_.height : 0.0;
  if (fmt_->duration != AV_NOPTS_VALUE && fmt_->duration > 0)
    info_.duration = static_cast<double>(fmt_->duration) / AV_TIME_BASE;
  else if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0)
    info_.duration = seconds(vs->duration, vs->time_base);
  // Kept apart from info_.duration because the sound may run longer than the pictures, and
  // EndCheck judges the pictures alone.
  videoDuration_ = vs->duration != AV_NOPTS_VALUE && vs->duration > 0 ? seconds(vs->duration, vs->time_base) : info_.duration;
  AVRational fr = av_guess_frame_rate(fmt_, vs, nullptr);
  info_.frameRate = fr.num > 0 && fr.den > 0 ? av_q2d(fr) : 0.0;
  info_.videoCodec = avcodec_get_name(vs->codecpar->codec_id);
  if (audio_ >= 0) {
    AVCodecParameters* ap = fmt_->streams[audio_]->codecpar;
    info_.hasAudio = true;
    info_.audioSampleRate = ap->sample_rate;
    info_.audioChannels = ap->ch_layout.nb_channels;
    info_.audioCodec = avcodec_get_name(ap->codec_id);
  }
  return {};
}

int Demuxer::Read(AVPacket* packet) {
  int rc = av_read_frame(fmt_, packet);
  if (rc >= 0 && packet->stream_index == video_ && packet->pts != AV_NOPTS_VALUE) {
    AVStream* vs = fmt_->streams[video_];
    double end = seconds(packet->pts + std::max<int64_t>(packet->duration, 0), vs->time_base) - origin_;
    // Packets arrive in decoding order, so with reordered pictures the last one read need not end
    // last.
    videoDataEnd_ = std::max(videoDataEnd_, end);
  }
  return rc;
}

Failure Demuxer::EndCheck(int readResult) const {
  // The end of the file and a requested abort are not read errors.
  if (readResult < 0 && readResult != AVERROR_EOF && readResult != AVERROR_EXIT)
    return {VideoError::Truncated, "reading " + quoted(path_) + " failed: " + AvErrorText(readResult)};
  // Half a second of slack: stated durations are rounded, and the last frame's length is a guess.
  if (videoDuration_ > 1.0 && videoDataEnd_ < videoDuration_ - 0.5) {
    char buf[160];
    std::snprintf(buf, sizeof buf, " is truncated: its pictures end at %.2f s of %.2f s", videoDataEnd_, videoDuration_);
    return {VideoError::Truncated, quoted(path_) + buf};
  }
  return {};
}

bool Demuxer::Seek(double target) {
  // Adds the origin back, since the container counts from its own start: 2 s with an origin of 1.4
  // becomes 3400000.
  auto ts = static_cast<int64_t>(std::llround((target + origin_) * AV_TIME_BASE));
  // Lands on the last key frame at or before the target; the decoders drop what lies before it.
  int rc = avformat_seek_file(fmt_, -1, INT64_MIN, ts, ts, 0);
  // The second attempt uses the older call, again asking for a position at or before the target.
  if (rc < 0) rc = av_seek_frame(fmt_, -1, ts, AVSEEK_FLAG_BACKWARD);
  return rc >= 0;
}

void Demuxer::DiscardAudio() {
  if (audio_ >= 0) fmt_->streams[audio_]->discard = AVDISCARD_ALL;
}

// ---------------------------------------------------------------------------------------------
namespace {
// ctx is the decoder's own member: when a later step fails, the context stays there and the
// decoder's destructor frees it.
Failure openCodec(AVCodecContext*& ctx, AVStream* st, int threads, const std::string& path) {
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec)
    return {VideoError::UnsupportedCodec, "no decoder for " + std::string(avcodec_get_name(st->codecpar->codec_id)) +
                                              " in \"" + path + "\""};
  ctx = avcodec_alloc_context3(codec);
  if (!ctx) return {VideoError::UnsupportedCodec, "out of memory for a decoder"};
  int rc = avcodec_parameters_to_context(ctx, st->codecpar);
  if (rc >= 0) {
    // The time base and thread count must be set before avcodec_open2, which starts the decoder
    // with them.
    ctx->pkt_timebase = st->time_base;
    ctx->thread_count = threads;
    rc = avcodec_open2(ctx, codec, nullptr);
  }
  if (rc < 0) return {VideoError::UnsupportedCodec, "cannot start the " + std::string(codec->name) + " decoder: " + AvErrorText(rc)};
  return {};
}
}  // namespace

PictureDecoder::~PictureDecoder() {
  if (sws_) sws_freeContext(sws_);
  if (ctx_) avcodec_free_context(&ctx_);
}

Failure PictureDecoder::Open(const Demuxer& demuxer, int threads) {
  AVStream* st = demuxer.VideoStream();
  if (Failure f = openCodec(ctx_, st, threads, demuxer.Path())) return f;
  frame_.reset(av_frame_alloc());
  timeBase_ = st->time_base;
  origin_ = demuxer.Origin();
  // Without a known frame rate a picture is taken to last 0.04 s.
  frameStep_ = demuxer.Info().frameRate > 0 ? 1.0 / demuxer.Info().frameRate : 1.0 / 25.0;
  return {};
}

// Returns false as well when the decoder is full and its output must be received first; the packet
// was then not taken. AVERROR_EOF, the answer once draining has begun, counts as success.
bool PictureDecoder::Send(const AVPacket* packet) {
  int rc = avcodec_send_packet(ctx_, packet);
  return rc >= 0 || rc == AVERROR_EOF;
}

int PictureDecoder::Receive(VideoFrame& out, bool convert) {
  int rc = avcodec_receive_frame(ctx_, frame_.get());
  if (rc == AVERROR(EAGAIN)) return kReceiveNeedsInput;
  if (rc == AVERROR_EOF) return kReceiveEnded;
  // A damaged picture is not the end: the caller just asks again.
  if (rc < 0) return kReceiveSkipped;
  AVFrame* f = frame_.get();
  // A picture without a timestamp starts where the previous one ended: after one at 1.00 s lasting
  // 0.04 s, it gets 1.04 s.
  double t = f->best_effort_timestamp != AV_NOPTS_VALUE ? seconds(f->best_effort_timestamp, timeBase_) - origin_ : nextTime_;
  double d = f->pkt_duration > 0 ? seconds(f->pkt_duration, timeBase_) : frameStep_;
  nextTime_ = t + d;
  out.time = t;
  out.duration = d;
  out.width = f->width;
  out.height = f->height;
  // Without conversion, time and size are filled in and out.pixels keeps whatever it held.
  if (convert) {
    SwsContext* before = sws_;
    // Returns the same converter while size and pixel format stay the same, and replaces it
    // otherwise.
    sws_ = sws_getCachedContext(sws_, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                                AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) {
      av_frame_unref(f);
      return kReceiveSkipped;
    }
    if (sws_ != before) {
      // The picture's own colour matrix and range when it states them (HD material is BT.709).
      int space = f->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : f->colorspace;
      int fullRange = f->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
      // The output is full-range RGB. Brightness 0 and 1 << 16, which is 1.0 in 16.16 fixed point,
      // leave the picture unadjusted.
      sws_setColorspaceDetails(sws_, sws_getCoefficients(space), fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                               1 << 16, 1 << 16);
    }
    // Widened before multiplying, so large pictures do not overflow int.
    out.pixels.resize(static_cast<std::size_t>(f->width) * static_cast<std::size_t>(f->height) * 4);
    uint8_t* dst[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    int stride[4] = {f->width * 4, 0, 0, 0};
    sws_scale(sws_, f->data, f->linesize, 0, f->height, dst, stride);
  }
  av_frame_unref(f);
  return kReceiveGot;
}

void PictureDecoder::Flush() {
  avcodec_flush_buffers(ctx_);
  nextTime_ = 0;
}

// ---------------------------------------------------------------------------------------------
SoundDecoder::~SoundDecoder() {
  if (swr_) swr_free(&swr_);
  if (ctx_) avcodec_free_context(&ctx_);
}

Failure SoundDecoder::Open(const Demuxer& demuxer, int outRate, int outChannels) {
  AVStream* st = demuxer.AudioStream();
  // No sound stream is not an error, but no decoder exists afterwards: callers check AudioStream()
  // before using Send or Receive.
  if (!st) return {VideoError::None, {}};
  if (Failure f = openCodec(ctx_, st, 1, demuxer.Path())) return f;
  frame_.reset(av_frame_alloc());
  timeBase_ = st->time_base;
  origin_ = demuxer.Origin();
  outRate_ = outRate;
  outChannels_ = outChannels;
  return {};
}

bool SoundDecoder::Send(const AVPacket* packet) {
  int rc = avcodec_send_packet(ctx_, packet);
  return rc >= 0 || rc == AVERROR_EOF;
}

int SoundDecoder::Receive(AudioChunk& out) {
  out.sampleRate = outRate_;
  out.channels = outChannels_;
  int rc = avcodec_receive_frame(ctx_, frame_.get());
  if (rc == AVERROR(EAGAIN)) return kReceiveNeedsInput;
  if (rc < 0 && rc != AVERROR_EOF) return kReceiveSkipped;
  if (rc == AVERROR_EOF) {
    // Whatever the resampler still holds ends the stream.
    if (!swr_) return kReceiveEnded;
    // The delay is measured in output frames; the extra 32 leave room for rounding.
    int room = static_cast<int>(swr_get_delay(swr_, outRate_)) + 32;
    out.samples.resize(static_cast<std::size_t>(room * outChannels_));
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.samples.data())};
    int n = swr_convert(swr_, dst, room, nullptr, 0);
    // Freeing the resampler marks the tail as delivered: the next Receive finds swr_ null and
    // reports the end.
    swr_free(&swr_);
    if (n <= 0) return kReceiveEnded;
    out.samples.resize(static_cast<std::size_t>(n * outChannels_));
    out.time = nextTime_;
    nextTime_ += static_cast<double>(n) / outRate_;
    return kReceiveGot;
  }
  AVFrame* f = frame_.get();
  // Built from the first decoded frame, which carries the actual sample format, rate and layout.
  // An unspecified layout becomes the default one for its channel count, or mono when the count is
  // unknown.
  if (!swr_) {
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outChannels_);
    AVChannelLayout inLayout;
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels <= 0)
      av_channel_layout_default(&inLayout, f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : 1);
    else
      av_channel_layout_copy(&inLayout, &f->ch_layout);
    int ok = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_FLT, outRate_, &inLayout,
                                 static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (ok < 0 || swr_init(swr_) < 0) {
      // Left null, so the next frame tries the setup again.
      if (swr_) swr_free(&swr_);
      av_frame_unref(f);
      return kReceiveSkipped;
    }
  }
  double t = f->best_effort_timestamp != AV_NOPTS_VALUE ? seconds(f->best_effort_timestamp, timeBase_) - origin_ : -1;
  // This is an upper bound; the buffer is cut to the n frames really written below.
  int room = swr_get_out_samples(swr_, f->nb_samples);
  out.samples.resize(static_cast<std::size_t>(std::max(room, 0) * outChannels_));
  uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.samples.data())};
  int n = swr_convert(swr_, dst, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
  if (n < 0) n = 0;
  out.samples.resize(static_cast<std::size_t>(n * outChannels_));
  // Lets through genuine times slightly below zero but not the -1 that stands for a missing
  // timestamp.
  if (t >= -0.5) {
    // What leaves the resampler now ends where the input ends, less what it still buffers.
    double end = t + static_cast<double>(f->nb_samples) / f->sample_rate - static_cast<double>(swr_get_delay(swr_, outRate_)) / outRate_;
    // At 48 kHz in and out, 480 frames at 2.00 s end at 2.01. If 48 stay buffered, the 432 that
    // come out end at 2.009 and start at 2.00.
    double start = end - static_cast<double>(n) / outRate_;
    // Small differences are rounding in the file's timestamps, and following them would put tiny
    // gaps or overlaps between chunks. A start 5 ms off is ignored, one 50 ms off is taken over.
    if (!haveTime_ || std::abs(start - nextTime_) > 0.02) nextTime_ = start;
    haveTime_ = true;
  }
  out.time = nextTime_;
  nextTime_ += static_cast<double>(n) / outRate_;
  av_frame_unref(f);
  // The resampler may keep all of the input for now; the caller then asks again.
  return n > 0 ? kReceiveGot : kReceiveSkipped;
}

void SoundDecoder::Flush() {
  if (ctx_) avcodec_flush_buffers(ctx_);
  // Drops samples buffered from before the seek; the next frame builds a new resampler.
  if (swr_) swr_free(&swr_);
  // Makes the first timestamp after the seek count, however close it is to the running time.
  haveTime_ = false;
  nextTime_ = 0;
}

}  // namespace Engine::VideoDetail
