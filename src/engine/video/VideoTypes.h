#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// How a media path is meant: absolute on disk, or relative to the read-only assets folder.
enum class VideoPathKind { Absolute, Assets };

// Why a video cannot be played. Names (VideoErrorName) are what log lines show.
enum class VideoError {
  None,
  InvalidPath,       // empty, or an assets path that leaves the assets folder
  FileNotFound,      // no regular file there
  CannotOpen,        // unknown or damaged container
  NoVideoStream,     // opens, but holds no picture
  UnsupportedCodec,  // no decoder for the picture
  Truncated,         // the data ends well before the stated duration, or reading failed midway
  DecodeFailed,      // not a single picture could be decoded
};
const char* VideoErrorName(VideoError error);

struct VideoInfo {
  int width = 0;
  int height = 0;
  double displayAspect = 0;  // width / height as shown (sample aspect applied)
  double duration = 0;       // seconds; 0 when the container does not say
  double frameRate = 0;      // frames per second; 0 when unknown
  bool hasAudio = false;
  int audioSampleRate = 0;   // of the source
  int audioChannels = 0;     // of the source
  std::string videoCodec;
  std::string audioCodec;
};

// One decoded picture: RGBA, 8 bits per channel, rows tightly packed (stride = width * 4).
struct VideoFrame {
  int width = 0;
  int height = 0;
  double time = 0;      // presentation time, seconds from the start of the media
  double duration = 0;  // how long it stays on screen at normal speed
  std::vector<std::uint8_t> pixels;
};

// Decoded sound: interleaved 32-bit float samples at the output rate and channel count.
struct AudioChunk {
  double time = 0;  // presentation time of the first sample
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;
  std::size_t FrameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

}  // namespace Engine
