/*
 * Checks how sound files become clips, first directly and then through the resource lookup. The
 * parameterized part writes a one-second tone in each format, loads it in decode mode and compares
 * rate, length, channels and level with what was written. The resource part points the asset root
 * at a temporary folder and asks for clips by extensionless path, checking both the returned
 * pointer and the captured log. That root is process-wide state, so it is set before each resource
 * test and cleared after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AudioTestSupport.h"
#include "LogCapture.h"
#include "TempFolder.h"
#include "engine/audio/AudioClip.h"
#include "engine/io/Paths.h"
#include "engine/scene/Resources.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

struct Format {
  const char* name;
  const char* extension;
  int format;
  int rate;
  int channels;
  double tolerance;  // of the decoded level (lossy codecs)
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing parameter
// instead of its raw bytes.
void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

class Decoding : public ::testing::TestWithParam<Format> {
 protected:
  // A folder of this run's own: suites of other build trees may run the same test at once.
  void SetUp() override { dir_ = folder_.Path(); }
  Engine::Testing::TempFolder folder_{"kiv_decode"};
  fs::path dir_;
};

double rms(const AudioClip& c) {
  // The mean runs over the samples of all mixed channels, so the clip needs at least one sample. A
  // sine of amplitude 0.5 comes to 0.5 / sqrt(2), about 0.354, however many channels carry it.
  double sum = 0;
  const auto n = static_cast<std::size_t>(c.MixFrames() * c.MixChannels());
  for (std::size_t i = 0; i < n; ++i) sum += double(c.MixSamples()[i]) * c.MixSamples()[i];
  return std::sqrt(sum / static_cast<double>(n));
}

// Every format the content uses decodes to the mixer's rate with its length and level intact.
TEST_P(Decoding, FileDecodesToTheMixerRate) {
  const Format& f = GetParam();
  fs::path file = dir_ / (std::string("tone") + f.extension);
  if (!KivTest::WriteSound(file, KivTest::Sine(1.0, f.rate, f.channels), f.channels, f.rate, f.format))
    GTEST_SKIP() << "this libsndfile cannot write " << f.name;
  auto clip = AudioClip::Load(file, AudioClip::LoadMode::Decode);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Name(), "tone");
  EXPECT_EQ(clip->Channels(), f.channels);
  EXPECT_EQ(clip->Frequency(), f.rate);
  EXPECT_NEAR(clip->Length(), 1.0, 0.06) << "lossy codecs pad a little";
  EXPECT_NEAR(static_cast<double>(clip->MixFrames()), clip->Length() * Mixer::kRate, 64);
  // Channels() keeps the count of the file, while the mixed data is mono or stereo: the
  // six-channel file reports 6 there and 2 here.
  EXPECT_EQ(clip->MixChannels(), f.channels > 1 ? 2 : 1);
  EXPECT_NEAR(rms(*clip), 0.5 / std::sqrt(2.0), f.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Formats, Decoding,
                         ::testing::Values(Format{"wav16", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 1e-3},
                                           Format{"flac", ".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 1e-3},
                                           Format{"vorbis", ".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2, 0.02},
                                           Format{"mp3", ".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1,
                                                  0.03},
                                           Format{"six channels", ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 6,
                                                  1e-6}));

class Resource : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("kiv_audio_resources-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "Sounds");
    Paths::OverrideAssets(dir_);
    Resources::Clear();
  }
  void TearDown() override {
    Paths::ClearOverrides();
    Resources::Clear();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  Testing::LogCapture log_;
};

TEST_F(Resource, MissingClipIsNullWithoutNoise) {
  EXPECT_EQ(Resources::Load<AudioClip>("Sounds/nothing"), nullptr);
  EXPECT_EQ(log_.CountLevel(LogLevel::Warning), 0u) << "the caller decides how to report it";
}

TEST_F(Resource, UndecodableClipWarnsOnceNamingThePath) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load reads it.
  std::ofstream(dir_ / "Sounds" / "broken.ogg") << "OggS but nothing of the rest";
  EXPECT_EQ(Resources::Load<AudioClip>("Sounds/broken"), nullptr);
  ASSERT_EQ(log_.CountLevel(LogLevel::Warning), 1u);
  EXPECT_TRUE(log_.Contains("Sounds/broken.ogg"));
}

TEST_F(Resource, PathsLeavingTheAssetsAreRefused) {
    EXPECT_EQ(Resources::Load<AudioClip>("../elsewhere/secret"), nullptr);
  EXPECT_EQ(Resources::Load<AudioClip>("/etc/passwd"), nullptr);
  // One refusal for the path climbing out with "..", one for the absolute path.
  EXPECT_EQ(log_.Count("refusing the resource path"), 2u);
}

TEST_F(Resource, FirstKnownExtensionWins) {
  // The two files differ in length so that the loaded one can be told apart: 0.5 s for the .wav,
  // 0.25 s for the .ogg, far more than the 0.02 s tolerance.
  ASSERT_TRUE(KivTest::WriteSound(dir_ / "Sounds" / "both.wav", KivTest::Sine(0.5, 48000, 1), 1, 48000,
                                  SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  ASSERT_TRUE(KivTest::WriteSound(dir_ / "Sounds" / "both.ogg", KivTest::Sine(0.25, 48000, 1), 1, 48000,
                                  SF_FORMAT_OGG | SF_FORMAT_VORBIS));
  auto clip = Resources::Load<AudioClip>("Sounds/both");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Name(), "both");
  EXPECT_NEAR(clip->Length(), 0.25, 0.02) << "the .ogg comes first";
}

}  // namespace
