// Forwarders for the FFmpeg functions the video module calls, resolved in the libraries opened on
// first use. They are hidden inside the module, so the libraries' own calls to one another never
// come through here.
#include "engine/video/detail/FfmpegLibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <cerrno>
#include <mutex>
#include <type_traits>

namespace Engine::VideoDetail {
namespace {

// Two levels are needed because # quotes its argument unexpanded. KIV_STR first expands
// LIBAVUTIL_VERSION_MAJOR to its number and KIV_STR2 then quotes that; with one level the soname
// would end in the macro's name.
#define KIV_STR2(x) #x
#define KIV_STR(x) KIV_STR2(x)

// The values index both kSonames and Libraries::handles, so a new library needs its soname at the
// same position, before kLibCount.
enum Lib { kUtil, kCodec, kFormat, kScale, kResample, kLibCount };
// The very sonames the headers belong to: another major version could differ in its structures.
const char* const kSonames[kLibCount] = {
    "libavutil.so." KIV_STR(LIBAVUTIL_VERSION_MAJOR), "libavcodec.so." KIV_STR(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." KIV_STR(LIBAVFORMAT_VERSION_MAJOR), "libswscale.so." KIV_STR(LIBSWSCALE_VERSION_MAJOR),
    "libswresample.so." KIV_STR(LIBSWRESAMPLE_VERSION_MAJOR)};

// Written only inside the call_once of openAll and read after it, so readers need no lock. The
// handles stay open, since the forwarders keep addresses that closing a library could leave
// dangling.
struct Libraries {
  std::once_flag once;
  void* handles[kLibCount] = {};
  std::string error;
  bool ok = false;
};
// A function-local static is built on first use, so a forwarder called while another file's
// statics are initialised still finds it ready.
Libraries& libs() {
  static Libraries l;
  return l;
}

// The first caller opens the libraries while callers on other threads wait in call_once; later
// calls only read ok. A failure is final too: the lambda returns normally, which uses up the flag,
// so nothing is retried.
bool openAll() {
  Libraries& l = libs();
  std::call_once(l.once, [&l] {
    for (int i = 0; i < kLibCount; ++i) {
      // RTLD_NOW makes an unresolved function fail here, where the reason can be reported, and not
      // in the middle of decoding. RTLD_LOCAL keeps the names out of the lookup of objects loaded
      // later.
      l.handles[i] = dlopen(kSonames[i], RTLD_NOW | RTLD_LOCAL);
      if (!l.handles[i]) {
        // Reading dlerror also clears it, so it is called once and kept. It may be null, which
        // must not reach the std::string constructor.
        const char* why = dlerror();
        l.error = std::string("cannot open ") + kSonames[i] + (why ? std::string(": ") + why : std::string());
        // Handles opened before the failure stay set but go unused: if libswscale is missing, the
        // first three are filled, yet ok stays false and symbol gives null even for
        // av_packet_alloc.
        return;
      }
    }
    l.ok = true;
  });
  return l.ok;
}

// Null means either that the libraries did not open or that this one lacks the name; a forwarder
// treats both alike.
void* symbol(Lib lib, const char* name) { return openAll() ? dlsym(libs().handles[lib], name) : nullptr; }

// What a call gives when the libraries are not there: the failure FFmpeg itself would report.
template <typename R>
R unavailable() {
  // The type alone picks the value: pointers become null as after a failed allocation, integers
  // become AVERROR(ENOSYS), which is negative and so passes a "< 0" test, and a structure such as
  // AVRational is zeroed to 0/0.
  if constexpr (std::is_void_v<R>) return;
  else if constexpr (std::is_pointer_v<R>) return nullptr;
  else if constexpr (std::is_integral_v<R>) return static_cast<R>(AVERROR(ENOSYS));
  else return R{};
}

}  // namespace

// Leaves error untouched on success. After a failure each further call hands out the text of the
// first attempt.
bool OpenFfmpegLibraries(std::string& error) {
  if (openAll()) return true;
  error = libs().error;
  return false;
}

}  // namespace Engine::VideoDetail

// Defines a function with FFmpeg's own name, so module code calls it as declared in the headers.
// The static pointer is looked up once, thread-safely, on the first call; a null result is kept as
// well. dlsym searches from the library's handle and so finds the real function, not this
// forwarder. Because the headers declare the same C function, a signature that differs from theirs
// does not compile.
#define KIV_FORWARD(lib, R, name, params, args)                                                      \
  extern "C" __attribute__((visibility("hidden"))) R name params {                                   \
    using Fn = R(*) params;                                                                          \
    static const Fn fn = reinterpret_cast<Fn>(Engine::VideoDetail::symbol(Engine::VideoDetail::lib, #name)); \
    if (!fn) return Engine::VideoDetail::unavailable<R>();                                           \
    return fn args;                                                                                  \
  }

using namespace Engine::VideoDetail;

// The first argument names the library whose handle is searched, and the last must repeat the
// parameter names in order, since it becomes the argument list of the real call. Without the
// libraries av_frame_alloc gives null, avformat_open_input a negative code, and the void functions
// do nothing.
KIV_FORWARD(kUtil, int, av_channel_layout_copy, (AVChannelLayout * dst, const AVChannelLayout* src), (dst, src))
KIV_FORWARD(kUtil, void, av_channel_layout_default, (AVChannelLayout * l, int n), (l, n))
KIV_FORWARD(kUtil, void, av_channel_layout_uninit, (AVChannelLayout * l), (l))
KIV_FORWARD(kUtil, AVFrame*, av_frame_alloc, (void), ())
KIV_FORWARD(kUtil, void, av_frame_free, (AVFrame * *f), (f))
KIV_FORWARD(kUtil, void, av_frame_unref, (AVFrame * f), (f))
KIV_FORWARD(kUtil, void, av_log_set_level, (int level), (level))
KIV_FORWARD(kUtil, int, av_strerror, (int e, char* buf, size_t size), (e, buf, size))
KIV_FORWARD(kCodec, AVPacket*, av_packet_alloc, (void), ())
KIV_FORWARD(kCodec, void, av_packet_free, (AVPacket * *p), (p))
KIV_FORWARD(kCodec, void, av_packet_unref, (AVPacket * p), (p))
KIV_FORWARD(kCodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* c), (c))
KIV_FORWARD(kCodec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
KIV_FORWARD(kCodec, void, avcodec_flush_buffers, (AVCodecContext * c), (c))
KIV_FORWARD(kCodec, void, avcodec_free_context, (AVCodecContext * *c), (c))
KIV_FORWARD(kCodec, const char*, avcodec_get_name, (enum AVCodecID id), (id))
KIV_FORWARD(kCodec, int, avcodec_open2, (AVCodecContext * c, const AVCodec* codec, AVDictionary** o), (c, codec, o))
KIV_FORWARD(kCodec, int, avcodec_parameters_to_context, (AVCodecContext * c, const AVCodecParameters* p), (c, p))
KIV_FORWARD(kCodec, int, avcodec_receive_frame, (AVCodecContext * c, AVFrame* f), (c, f))
KIV_FORWARD(kCodec, int, avcodec_send_packet, (AVCodecContext * c, const AVPacket* p), (c, p))
KIV_FORWARD(kFormat, int, av_find_best_stream,
            (AVFormatContext * ic, enum AVMediaType type, int wanted, int related, const AVCodec** decoder, int flags),
            (ic, type, wanted, related, decoder, flags))
KIV_FORWARD(kFormat, AVRational, av_guess_frame_rate, (AVFormatContext * c, AVStream* s, AVFrame* f), (c, s, f))
KIV_FORWARD(kFormat, AVRational, av_guess_sample_aspect_ratio, (AVFormatContext * c, AVStream* s, AVFrame* f), (c, s, f))
KIV_FORWARD(kFormat, int, av_read_frame, (AVFormatContext * s, AVPacket* p), (s, p))
KIV_FORWARD(kFormat, int, av_seek_frame, (AVFormatContext * s, int index, int64_t ts, int flags), (s, index, ts, flags))
KIV_FORWARD(kFormat, AVFormatContext*, avformat_alloc_context, (void), ())
KIV_FORWARD(kFormat, void, avformat_close_input, (AVFormatContext * *s), (s))
KIV_FORWARD(kFormat, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary** o), (ic, o))
KIV_FORWARD(kFormat, int, avformat_open_input,
            (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** o), (ps, url, fmt, o))
KIV_FORWARD(kFormat, int, avformat_seek_file,
            (AVFormatContext * s, int index, int64_t lo, int64_t ts, int64_t hi, int flags), (s, index, lo, ts, hi, flags))
KIV_FORWARD(kScale, void, sws_freeContext, (struct SwsContext * c), (c))
KIV_FORWARD(kScale, struct SwsContext*, sws_getCachedContext,
            (struct SwsContext * c, int sw, int sh, enum AVPixelFormat sf, int dw, int dh, enum AVPixelFormat df,
             int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),
            (c, sw, sh, sf, dw, dh, df, flags, srcFilter, dstFilter, param))
KIV_FORWARD(kScale, const int*, sws_getCoefficients, (int colorspace), (colorspace))
KIV_FORWARD(kScale, int, sws_scale,
            (struct SwsContext * c, const uint8_t* const src[], const int srcStride[], int y, int h, uint8_t* const dst[],
             const int dstStride[]),
            (c, src, srcStride, y, h, dst, dstStride))
KIV_FORWARD(kScale, int, sws_setColorspaceDetails,
            (struct SwsContext * c, const int inv[4], int srcRange, const int table[4], int dstRange, int b, int ct, int s),
            (c, inv, srcRange, table, dstRange, b, ct, s))
KIV_FORWARD(kResample, int, swr_alloc_set_opts2,
            (struct SwrContext * *ps, AVChannelLayout* outLayout, enum AVSampleFormat outFmt, int outRate,
             AVChannelLayout* inLayout, enum AVSampleFormat inFmt, int inRate, int logOffset, void* logCtx),
            (ps, outLayout, outFmt, outRate, inLayout, inFmt, inRate, logOffset, logCtx))
KIV_FORWARD(kResample, int, swr_convert, (struct SwrContext * s, uint8_t** out, int outCount, const uint8_t** in, int inCount),
            (s, out, outCount, in, inCount))
KIV_FORWARD(kResample, void, swr_free, (struct SwrContext * *s), (s))
KIV_FORWARD(kResample, int64_t, swr_get_delay, (struct SwrContext * s, int64_t base), (s, base))
KIV_FORWARD(kResample, int, swr_get_out_samples, (struct SwrContext * s, int in), (s, in))
KIV_FORWARD(kResample, int, swr_init, (struct SwrContext * s), (s))
