/*
 * Builds clips from sound files, raw samples or resource paths, and brings whatever is kept in
 * memory to the mixer's rate and channel count. A file passes in chunks from the reader through
 * the downmix and the resampler into the clip's samples. A streamed clip stops after the facts
 * about its file and keeps the path, so that the mixer can decode it while it plays. A static
 * initializer registers the resource loaders and the scene preparer, which both end in the same
 * path lookup.
 */
#include "engine/audio/AudioClip.h"

#include <array>
#include <system_error>

#include "engine/audio/Mixer.h"
#include "engine/audio/MixerGroup.h"
#include "engine/audio/detail/Decoding.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/scene/Resources.h"
#include "engine/scene/ScenePreparation.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 4096;
constexpr std::array<const char*, 4> kSoundExtensions = {".ogg", ".wav", ".flac", ".mp3"};

// Converts a frame count from the file's rate to the mixer's, rounded to nearest: 22051 frames at
// 44100 Hz come to 24001.09, so 24001 at 48 kHz.
std::int64_t mixFramesFor(std::int64_t frames, int frequency) {
  return static_cast<std::int64_t>(static_cast<double>(frames) * Mixer::kRate / frequency + 0.5);
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const fs::path& file, LoadMode mode, std::string name) {
  AudioDetail::SoundFile in;
  std::string error;
  if (!in.Open(file, error)) {
    Log::Warning("AUDIO: cannot read \"" + file.string() + "\": " + error);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = name.empty() ? file.stem().string() : std::move(name);
  clip->file_ = file;
  clip->channels_ = in.Channels();
  clip->frequency_ = in.Frequency();
  clip->length_ = static_cast<double>(in.Frames()) / in.Frequency();
  clip->mixChannels_ = AudioDetail::MixChannelsFor(in.Channels());
  clip->mixFrames_ = mixFramesFor(in.Frames(), in.Frequency());
  // Auto compares strictly, so a clip of exactly kStreamAboveSeconds is still decoded. The length
  // is the one the file claims, since nothing has been read yet.
  clip->streamed_ = mode == LoadMode::Stream || (mode == LoadMode::Auto && clip->length_ > kStreamAboveSeconds);
  if (clip->streamed_) return clip;

  AudioDetail::Resampler rs;
  if (!rs.Setup(clip->mixChannels_, in.Frequency(), Mixer::kRate, error)) {
    Log::Warning("AUDIO: cannot convert \"" + file.string() + "\": " + error);
    return nullptr;
  }
  const std::size_t fileCh = static_cast<std::size_t>(in.Channels());
  const std::size_t mixCh = static_cast<std::size_t>(clip->mixChannels_);
  std::vector<float> raw(kChunk * fileCh), mixed(kChunk * mixCh);
  // The estimate is rounded, and the 64 spare frames let the resampler give slightly more without
  // a reallocation.
  clip->samples_.reserve(static_cast<std::size_t>(clip->mixFrames_ + 64) * mixCh);
  std::int64_t readTotal = 0;
  for (;;) {
    std::size_t n = in.Read(raw.data(), kChunk);
    readTotal += static_cast<std::int64_t>(n);
    // A short read is the end and tells the resampler to give out what it still holds. A file of
    // exactly 8192 frames gets there on a third read, which returns 0.
    const bool last = n < kChunk;
    AudioDetail::Downmix(raw.data(), n, in.Channels(), mixed.data());
    rs.Process(mixed.data(), n, last, clip->samples_);
    if (last) break;
  }
  // Frames claimed but none read is a failure. A file that claims no frames passes and becomes an
  // empty clip.
  if (readTotal == 0 && in.Frames() > 0) {
    Log::Warning("AUDIO: cannot decode \"" + file.string() + "\"");
    return nullptr;
  }
  // A damaged file may end early: its length is what could be decoded.
  clip->mixFrames_ = static_cast<std::int64_t>(clip->samples_.size() / mixCh);
  // Counted in frames read at the file's own rate, so the resampler's rounding does not enter the
  // length.
  clip->length_ = static_cast<double>(readTotal) / in.Frequency();
  clip->samples_.shrink_to_fit();
  return clip;
}

// Converts everything in one call, with the last flag set so that the resampler holds nothing
// back. The channel count divides the sample count and must not be zero. Returns null, without a
// warning, when the rate cannot be converted.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, const std::vector<float>& interleaved, int channels,
                                                  int frequency) {
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->mixChannels_ = AudioDetail::MixChannelsFor(channels);
  // The division drops an incomplete last frame: 7 stereo samples make 3 frames.
  const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
  clip->length_ = static_cast<double>(frames) / frequency;
  std::vector<float> mixed(frames * static_cast<std::size_t>(clip->mixChannels_));
  AudioDetail::Downmix(interleaved.data(), frames, channels, mixed.data());
  AudioDetail::Resampler rs;
  std::string error;
  if (!rs.Setup(clip->mixChannels_, frequency, Mixer::kRate, error)) return nullptr;
  rs.Process(mixed.data(), frames, true, clip->samples_);
  clip->mixFrames_ = static_cast<std::int64_t>(clip->samples_.size() / static_cast<std::size_t>(clip->mixChannels_));
  return clip;
}

// Tries the known extensions in the order of kSoundExtensions, so x.ogg wins over x.wav. Only then
// is a path that carries its own extension taken as it stands. A path that matches no file gives
// null without a warning.
std::shared_ptr<AudioClip> AudioClip::LoadResource(const std::string& resourcePath) {
  const fs::path base = Paths::Assets();
  const fs::path stem = base / resourcePath;
  // Resource paths come from scene files: they must stay inside the assets folder.
  if (resourcePath.empty() || fs::path(resourcePath).is_absolute() || !Paths::IsInside(base, stem)) {
    Log::Warning("AUDIO: refusing the resource path \"" + resourcePath + "\"");
    return nullptr;
  }
  std::error_code ec;
  for (const char* ext : kSoundExtensions) {
    // The extension is appended, not replaced, so a dot in the name survives: "a.b" looks for
    // "a.b.ogg".
    fs::path file = stem;
    file += ext;
    if (fs::is_regular_file(file, ec)) return Load(file, LoadMode::Auto, stem.filename().string());
  }
  if (stem.has_extension() && fs::is_regular_file(stem, ec)) return Load(stem, LoadMode::Auto, stem.stem().string());
  return nullptr;
}

void AudioClip::RegisterResourceLoaders() {
  Resources::RegisterLoader<AudioClip>(&AudioClip::LoadResource);
  Resources::RegisterLoader<MixerGroup>([](const std::string& path) {
    // Only the part after the last slash names the group: "Mixer/Music" asks for "Music".
    const auto slash = path.find_last_of('/');
    return MixerGroup::Get(slash == std::string::npos ? path : path.substr(slash + 1));
  });
}

namespace {

// The sounds a scene names, decoded on a worker and put into the cache on the main thread.
void registerSoundPreparer() {
  ScenePreparation::RegisterPreparer(
      {[](const std::string& text) -> std::optional<std::string> {
         // This sees texts that need not be sounds, so one without a slash, or one that could
         // leave the assets folder, is passed over before the disk is touched.
         if (text.find('/') == std::string::npos || fs::path(text).is_absolute() || text.find("..") != std::string::npos)
           return std::nullopt;
         std::error_code ec;
         for (const char* ext : kSoundExtensions) {
           fs::path file = Paths::Assets() / text;
           file += ext;
           // An empty string stands for a sound that exists but is already cached, unlike nullopt,
           // which means that the text names no sound.
           if (fs::is_regular_file(file, ec)) return Resources::IsCached<AudioClip>(text) ? std::string() : text;
         }
         return std::nullopt;
       },
       [](const std::string& path, std::string& error) -> std::function<void()> {
         auto clip = AudioClip::LoadResource(path);
         if (!clip) {
           error = "the sound cannot be decoded";
           return nullptr;
         }
         return [path, clip] {
           // Checked again because the sound may have been cached while the worker decoded it. The
           // clip already there stays, so its users keep sharing one instance.
           if (!Resources::IsCached<AudioClip>(path)) Resources::Provide<AudioClip>(path, clip);
         };
       }});
}

// The comma expression runs both registrations during static initialization; the constant exists
// only to trigger them.
[[maybe_unused]] const bool kLoadersRegistered = (AudioClip::RegisterResourceLoaders(), registerSoundPreparer(), true);
}

}  // namespace Engine
