#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;
typedef struct SRC_STATE_tag SRC_STATE;

namespace Engine::AudioDetail {

// An open sound file (libsndfile), read as float frames.
class SoundFile {
 public:
  SoundFile() = default;
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  // False with `error` set when the file cannot be opened or holds no sound.
  bool Open(const std::filesystem::path& file, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  std::int64_t Frames() const { return frames_; }
  // Reads up to `frames` frames; fewer at the end of the file.
  std::size_t Read(float* out, std::size_t frames);
  bool Seek(std::int64_t frame);

 private:
  SNDFILE* file_ = nullptr;
  int channels_ = 0;
  int frequency_ = 0;
  std::int64_t frames_ = 0;
};

// 1 stays mono, 2 or more become stereo (the first two channels).
inline int MixChannelsFor(int fileChannels) { return fileChannels <= 1 ? 1 : 2; }
// Keeps mono, takes the first two channels of anything wider.
void Downmix(const float* in, std::size_t frames, int inChannels, float* out);

// Sample-rate conversion to the mixer's rate (libsamplerate); a plain copy when the rates match.
class Resampler {
 public:
  Resampler() = default;
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  bool Setup(int channels, int fromRate, int toRate, std::string& error);
  double Ratio() const { return ratio_; }
  // Converts `frames` frames and appends the result to `out`; `last` flushes what is held back.
  void Process(const float* in, std::size_t frames, bool last, std::vector<float>& out);
  // Upper bound of the frames that `frames` input frames can give.
  std::size_t MaxOutput(std::size_t frames) const;
  void Reset();

 private:
  SRC_STATE* state_ = nullptr;
  int channels_ = 1;
  double ratio_ = 1;
};

}  // namespace Engine::AudioDetail
