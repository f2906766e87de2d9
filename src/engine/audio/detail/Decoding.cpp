/*
 * Turns sound files into float frames at a wanted rate, in three separate steps: reading with
 * libsndfile, reducing to mono or stereo, and resampling with libsamplerate. Reading and
 * resampling keep state between calls, so a long sound can go through in consecutive blocks. The
 * resampler must be set up before use and told which block is the last, or the frames it holds
 * back are lost.
 */
#include "engine/audio/detail/Decoding.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace Engine::AudioDetail {

SoundFile::~SoundFile() {
  if (file_) sf_close(file_);
}

bool SoundFile::Open(const std::filesystem::path& file, std::string& error) {
  SF_INFO info{};
  file_ = sf_open(file.c_str(), SFM_READ, &info);
  if (!file_) {
    // There is no handle to ask after a failed open, so the library's global error is read.
    error = sf_strerror(nullptr);
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0 || info.samplerate > 384000) {
    error = "no sound in the file";
    sf_close(file_);
    // Nulling the handle keeps the destructor from closing it twice and makes IsOpen report false.
    file_ = nullptr;
    return false;
  }
  channels_ = info.channels;
  frequency_ = info.samplerate;
  frames_ = info.frames;
  // Decoders hand out floats in -1…1; keep integer files from wrapping when converted.
  sf_command(file_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  return true;
}

std::size_t SoundFile::Read(float* out, std::size_t frames) {
  if (!file_) return 0;
  sf_count_t n = sf_readf_float(file_, out, static_cast<sf_count_t>(frames));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool SoundFile::Seek(std::int64_t frame) {
  if (!file_) return false;
  frame = std::clamp<std::int64_t>(frame, 0, frames_);
  return sf_seek(file_, frame, SEEK_SET) >= 0;
}

void Downmix(const float* in, std::size_t frames, int inChannels, float* out) {
  if (inChannels == 1) {
    std::copy(in, in + frames, out);
    return;
  }
  const std::size_t ch = static_cast<std::size_t>(inChannels);
  for (std::size_t i = 0; i < frames; ++i) {
    // For six channels, frame 1 reads samples 6 and 7 and writes them to 2 and 3.
    out[2 * i] = in[i * ch];
    out[2 * i + 1] = in[i * ch + 1];
  }
}

Resampler::~Resampler() {
  if (state_) src_delete(state_);
}

bool Resampler::Setup(int channels, int fromRate, int toRate, std::string& error) {
  channels_ = channels;
  ratio_ = static_cast<double>(toRate) / fromRate;
  // With equal rates state_ stays null, which Process takes as the sign to copy.
  if (fromRate == toRate) return true;
  int err = 0;
  // The fastest band-limited converter: clean enough for speech and music, cheap for streams.
  state_ = src_new(SRC_SINC_FASTEST, channels, &err);
  if (!state_) {
    error = src_strerror(err);
    return false;
  }
  return true;
}

std::size_t Resampler::MaxOutput(std::size_t frames) const {
  // From 44100 to 48000, 1000 frames give 1088.4, rounded up to 1089, plus 64 spare: 1153.
  return static_cast<std::size_t>(std::ceil(static_cast<double>(frames) * ratio_)) + 64;
}

void Resampler::Process(const float* in, std::size_t frames, bool last, std::vector<float>& out) {
  const std::size_t ch = static_cast<std::size_t>(channels_);
  if (!state_) {
    out.insert(out.end(), in, in + frames * ch);
    return;
  }
  SRC_DATA d{};
  d.src_ratio = ratio_;
  d.data_in = in;
  d.input_frames = static_cast<long>(frames);
  d.end_of_input = last ? 1 : 0;
  for (;;) {
    const std::size_t room = MaxOutput(static_cast<std::size_t>(d.input_frames));
    const std::size_t at = out.size();
    out.resize(at + room * ch);
    // Taken after the resize, which may have moved the buffer.
    d.data_out = out.data() + at;
    d.output_frames = static_cast<long>(room);
    if (src_process(state_, &d) != 0) {
      // On an error only this pass's room is removed; output from earlier passes stays.
      out.resize(at);
      return;
    }
    // Cuts the vector back to the frames really produced, so the next pass appends right behind
    // them.
    out.resize(at + static_cast<std::size_t>(d.output_frames_gen) * ch);
    d.data_in += d.input_frames_used * channels_;
    d.input_frames -= d.input_frames_used;
    // Done when the input is used up, and when flushing, once nothing more comes out.
    if (d.input_frames == 0 && (!last || d.output_frames_gen == 0)) return;
  }
}

// Drops the converter's memory of earlier input, so that sound before a jump does not bleed into
// what follows.
void Resampler::Reset() {
  if (state_) src_reset(state_);
}

}  // namespace Engine::AudioDetail
