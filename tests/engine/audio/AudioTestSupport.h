/*
 * Builds test sounds in memory or on disk and measures what the mixer returns. Sample vectors are
 * interleaved, so their length is frames times channels. A test typically makes a signal, plays or
 * decodes it through the engine, then reduces the output to one channel or to its largest jump.
 */
#pragma once
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"

namespace KivTest {

// A clip holding the same value in every sample: the mixer's output is then its gain envelope.
inline std::shared_ptr<Engine::AudioClip> ConstantClip(const std::string& name, double seconds, float value = 1.0f,
                                                        int channels = 1) {
  // The cast drops a fraction of a frame, so a clip is at most one frame shorter than asked.
  const auto frames = static_cast<std::size_t>(seconds * Engine::Mixer::kRate);
  return Engine::AudioClip::FromSamples(name, std::vector<float>(frames * static_cast<std::size_t>(channels), value),
                                        channels, Engine::Mixer::kRate);
}

inline std::vector<float> Sine(double seconds, int rate, int channels, double hz = 440, float amplitude = 0.5f) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<float> s(frames * static_cast<std::size_t>(channels));
  // The phase follows the frame index, so all channels of a frame carry the same value.
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return s;
}

// Writes interleaved samples with libsndfile; format e.g. SF_FORMAT_WAV | SF_FORMAT_FLOAT. False when
// this libsndfile cannot write the format.
inline bool WriteSound(const std::filesystem::path& file, const std::vector<float>& samples, int channels, int rate,
                       int format) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  if (!sf_format_check(&info)) return false;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  // sf_writef_float counts frames, not samples: 96000 stereo samples are 48000 frames.
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels)));
  sf_close(f);
  return true;
}

// Left channel of `frames` mixed frames.
inline std::vector<float> MixLeft(Engine::Mixer& m, std::size_t frames) {
  // The mixer writes two floats per frame, left at the even index.
  std::vector<float> buf(frames * 2);
  m.Mix(buf.data(), frames);
  std::vector<float> left(frames);
  for (std::size_t i = 0; i < frames; ++i) left[i] = buf[2 * i];
  return left;
}

// `before` is the sample preceding the block, so a jump at the seam counts too: {0.5, 0.6} gives
// 0.5 after silence, but 0.1 after 0.5.
inline float LargestStep(const std::vector<float>& s, float before = 0) {
  float worst = 0;
  float prev = before;
  for (float x : s) {
    worst = std::max(worst, std::fabs(x - prev));
    prev = x;
  }
  return worst;
}

}  // namespace KivTest
