#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LiveCount.h"

namespace Engine {

// A sound: its name (the file's base name), length, and the channels and frequency of its
// file. Short clips are decoded into memory at the mixer's rate; long ones (songs, music) stay
// on disk and are decoded while they play. Files are read by libsndfile: WAV, OGG/Vorbis,
// FLAC, MP3 and the other formats it knows.
//
// As a resource, "Sounds/Intros/c1i1" is the first of Sounds/Intros/c1i1.{ogg,wav,flac,mp3}
// below the assets folder. A missing file loads as null; a file that cannot be decoded logs a
// warning naming the path and loads as null too.
class AudioClip {
 public:
  enum class LoadMode { Auto, Decode, Stream };
  // Clips longer than this are streamed in Auto mode.
  static constexpr double kStreamAboveSeconds = 15.0;

  // Null (and a warning naming the file) when the file cannot be opened or decoded.
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, LoadMode mode = LoadMode::Auto,
                                         std::string name = {});
  // A decoded clip from interleaved samples at any rate (generated sounds, tests).
  static std::shared_ptr<AudioClip> FromSamples(std::string name, const std::vector<float>& interleaved, int channels,
                                                int frequency);
  // The resource loader: "Sounds/x" below Paths::Assets(); null when there is no such file.
  static std::shared_ptr<AudioClip> LoadResource(const std::string& resourcePath);
  // Registers the AudioClip and MixerGroup loaders with Resources (done at start-up; again
  // after Resources::ClearLoaders).
  static void RegisterResourceLoaders();

  const std::string& Name() const { return name_; }
  double Length() const { return length_; }  // seconds
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  bool IsStreamed() const { return streamed_; }
  const std::filesystem::path& File() const { return file_; }
  std::size_t MemoryBytes() const { return samples_.size() * sizeof(float); }

  // The decoded sound at the mixer's rate, 1 or 2 channels interleaved (empty when streamed).
  const float* MixSamples() const { return samples_.data(); }
  std::int64_t MixFrames() const { return mixFrames_; }  // also set for streamed clips
  int MixChannels() const { return mixChannels_; }

  AudioClip() = default;
  // Clips alive now (soak tests).
  static std::size_t LiveCount() { return LiveCount_::Now(); }

 private:
  std::string name_;
  std::filesystem::path file_;
  double length_ = 0;
  int channels_ = 0;
  int frequency_ = 0;
  bool streamed_ = false;
  std::vector<float> samples_;
  std::int64_t mixFrames_ = 0;
  using LiveCount_ = Engine::LiveCount<AudioClip>;
  LiveCount_ live_;
  int mixChannels_ = 0;
};

}  // namespace Engine
