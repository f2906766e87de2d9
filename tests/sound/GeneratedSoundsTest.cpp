/*
 * Checks built sound content for format, loudness, sample rate and the presence of the listed
 * voice lines. The fixture skips when the content has not been built; otherwise it points the
 * asset paths there and empties the resource cache around each test. Clips are then loaded by
 * resource path or straight from disk, and their level is measured by pulling blocks out of a
 * separate mixer. The last test plays a whole scene and reads the audio trace to see what sounded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "PlayHarness.h"
#include "engine/audio/Audio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Playback.h"
#include "engine/io/Paths.h"
#include "engine/scene/Resources.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Level of what the mixer makes of a clip over its first `seconds` (streams included).
double mixedRmsDb(const std::shared_ptr<AudioClip>& clip, double seconds) {
  // A mixer of its own holds just this one clip, and calling Mix by hand needs no audio device and
  // no waiting.
  Mixer m;
  Playback p(m);
  p.SetClip(clip);
  p.Play();
  std::vector<float> buf(512 * 2);
  double sum = 0;
  std::size_t n = 0;
  // Whole blocks are mixed, so the length is rounded up: 1920 frames take four blocks, or 2048
  // frames. The time must be above zero, or the mean below divides by zero.
  for (std::size_t done = 0; done < static_cast<std::size_t>(seconds * Mixer::kRate); done += 512) {
    // Streamed clips need refilling before each block; a stream that ran dry would mix as silence
    // and lower the level.
    m.ServiceStreams();
    m.Mix(buf.data(), 512);
    for (float s : buf) sum += double(s) * s;
    n += buf.size();
  }
  // Ten times the log of the mean square equals twenty times the log of the RMS: a mean square of
  // 0.01 is -20 dB.
  return 10 * std::log10(sum / static_cast<double>(n));
}

class GeneratedSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running, but GoogleTest still calls TearDown, which
    // therefore has to work without the override.
    if (!fs::exists(fs::path(KIV_ASSETS_DIR) / "Sounds" / "captions.json")) GTEST_SKIP() << "content not built";
    Paths::OverrideAssets(KIV_ASSETS_DIR);
    // Cleared after the override, so that a clip cached from another asset folder is not handed
    // out.
    Resources::Clear();
  }
  void TearDown() override {
    Paths::ClearOverrides();
    Resources::Clear();
  }
};

struct Generated {
  const char* path;
  int frequency, channels;
  bool streamed;
};

// GoogleTest finds this through the argument's namespace and prints the path in place of the raw
// bytes of the struct.
void PrintTo(const Generated& g, std::ostream* os) { *os << g.path; }

class EachFormat : public GeneratedSounds, public ::testing::WithParamInterface<Generated> {};

// One of each kind the pipeline makes: WAV effects, Vorbis voice, FLAC loops, Vorbis songs.
TEST_P(EachFormat, DecodesAtOneLoudness) {
  auto clip = Resources::Load<AudioClip>(GetParam().path);
  ASSERT_TRUE(clip) << GetParam().path;
  // The clip is named after the last part of its path, so Sounds/FX/good becomes good; the scene
  // test below looks it up by that name.
  EXPECT_EQ(clip->Name(), fs::path(GetParam().path).filename().string());
  EXPECT_EQ(clip->Frequency(), GetParam().frequency);
  EXPECT_EQ(clip->Channels(), GetParam().channels);
  EXPECT_EQ(clip->IsStreamed(), GetParam().streamed);
  EXPECT_GT(clip->Length(), 0.04);
  // Levelled to -20 dB RMS over the whole file; the start of a piece is near it.
  EXPECT_NEAR(mixedRmsDb(clip, std::min(clip->Length(), 8.0)), -20.0, GetParam().streamed ? 4.0 : 1.5);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EachFormat,
                         ::testing::Values(Generated{"Sounds/FX/good", 48000, 1, false},
                                           Generated{"Sounds/Intros/c1i1", 48000, 1, false},
                                           Generated{"Music/background1", 48000, 2, true},
                                           Generated{"Songs/cap1", 48000, 2, true}));

// Sounds are made at the mixer's rate, so loading one never converts it.
TEST_F(GeneratedSounds, EverySoundIsMadeAtTheMixersRate) {
  int files = 0;
  for (const char* folder : {"Sounds", "Music", "Songs"}) {
    // The iterator throws if a folder is missing, so a missing folder fails the test rather than
    // being passed over.
    for (const auto& e : fs::recursive_directory_iterator(fs::path(KIV_ASSETS_DIR) / folder)) {
      const std::string ext = e.path().extension().string();
      // The folders hold other files too, such as captions.json. The comparison is case-sensitive.
      if (ext != ".ogg" && ext != ".wav" && ext != ".flac" && ext != ".mp3") continue;
      auto clip = AudioClip::Load(e.path(), AudioClip::LoadMode::Stream);
      ASSERT_TRUE(clip) << e.path();
      EXPECT_EQ(clip->Frequency(), Mixer::kRate) << e.path();
      ++files;
    }
  }
  EXPECT_GT(files, 0);
}

TEST_F(GeneratedSounds, EveryVoiceLineOfTheManifestIsThere) {
  std::ifstream in(fs::path(KIV_SOUND_RECIPES) / "voice.tsv");
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with # are skipped. The path runs up to the first tab, or to
    // the end of the line if there is none.
    if (line.empty() || line[0] == '#') continue;
    const std::string path = line.substr(0, line.find('\t'));
    auto clip = Resources::Load<AudioClip>(path);
    ASSERT_TRUE(clip) << path;
    EXPECT_GT(clip->Length(), 0.3) << path;
    EXPECT_LT(clip->Length(), 15.0) << path << " is too long for a spoken line";
    ++lines;
  }
  // Also catches a table that could not be opened, since the loop then ends with no lines read.
  EXPECT_GT(lines, 60);
  for (int game = 1; game <= 2; ++game) {
    EXPECT_TRUE(Resources::Load<AudioClip>("Sounds/Intros/c1i" + std::to_string(game)));
    EXPECT_TRUE(Resources::Load<AudioClip>("Sounds/Outros/c1o" + std::to_string(game)));
  }
}

}  // namespace

namespace {

// The demo scene plays looping music and an effect (kiv --scene SoundDemo).
TEST_F(GeneratedSounds, DemoScenePlaysMusicAndAnEffect) {
  Engine::Testing::PlayHarness h;
  Engine::Audio::Reset();
  ASSERT_TRUE(h.LoadScene("SoundDemo"));
  h.RunSeconds(3.0);
  std::map<std::string, Engine::PlayRecord> played;
  // A clip that played more than once keeps only its last record.
  for (const auto& r : Engine::Audio::Trace()) played[r.clip] = r;
  ASSERT_TRUE(played.count("background1"));
  ASSERT_TRUE(played.count("good"));
  EXPECT_EQ(played["background1"].group, "Music");
  // A negative end time marks a sound that has not ended.
  EXPECT_LT(played["background1"].endTime, 0) << "the music goes on";
  EXPECT_NEAR(played["background1"].playedSeconds, 3.0, 0.05);
  EXPECT_GT(played["background1"].peak, 0.05f);
  EXPECT_EQ(played["good"].group, "Effects");
  EXPECT_TRUE(played["good"].finished);
  EXPECT_EQ(h.Log().CountLevel(Engine::LogLevel::Warning), 0u);
  Engine::Audio::Reset();
}

}  // namespace
