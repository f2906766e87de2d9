/*
 * Plays constant-level clips through audio sources while the harness advances time in fixed
 * frames, then checks the source's own state and the trace, which holds one record per play.
 * Because the clips have a known level and length, peaks and times can be worked out by hand. Most
 * tests create a source, start it, run frames and read the trace last. Two tests go beyond that:
 * one loads a sound file through a scene, the other asks for an audio driver that does not exist.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "AudioTestSupport.h"
#include "PlayHarness.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"

using namespace Engine;
using KivTest::ConstantClip;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// The length of one mixer sample, used as the tolerance for playback times.
constexpr double kSample = 1.0 / Mixer::kRate;

// Audio state and group volumes are shared by the whole process, so they are reset around each
// test. The harness is a member and therefore exists before SetUp and until after TearDown.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { Audio::Reset(); }
  void TearDown() override {
    Audio::Reset();
    MixerGroup::ResetVolumes();
  }
  // The object's name matters: it appears as the label in the trace. The returned pointer is
  // borrowed from the object and must not be deleted.
  AudioSource* source(std::shared_ptr<AudioClip> clip, const char* name = "Speaker") {
    auto* s = World::Create(name)->Add<AudioSource>();
    s->SetClip(std::move(clip));
    return s;
  }
  Testing::PlayHarness h;
};

TEST_F(AudioSourceTest, PlaybackTimeFollowsTheFrameClock) {
  AudioSource* s = source(ConstantClip("long", 3.0));
  s->Play();
  h.RunFrames(60);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 1.0, kSample);
  auto trace = Audio::Trace();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].clip, "long");
  EXPECT_EQ(trace[0].label, "Speaker");
  EXPECT_NEAR(trace[0].playedSeconds, 1.0, kSample);
  // A negative end time marks a play that is still going on.
  EXPECT_LT(trace[0].endTime, 0);
}

TEST_F(AudioSourceTest, PauseResumeAndSeek) {
  AudioSource* s = source(ConstantClip("song", 3.0));
  s->Play();
  h.RunFrames(30);
  s->Pause();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_TRUE(s->IsPaused());
  h.RunFrames(30);
  EXPECT_NEAR(s->Time(), 0.5, kSample) << "paused time stands still";
  s->UnPause();
  // Play time so far is 30 + 15 frames, or 0.75 s; the 30 paused frames do not count.
  h.RunFrames(15);
  EXPECT_NEAR(s->Time(), 0.75, kSample);
  s->SetTime(2.0);
  EXPECT_NEAR(s->Time(), 2.0, kSample) << "a seek reads back at once";
  h.RunFrames(15);
  EXPECT_NEAR(s->Time(), 2.25, kSample);
  s->SetTime(99);
  EXPECT_NEAR(s->Time(), 3.0, kSample) << "clamped to the length";
  s->SetTime(1.0);
  s->Stop();
  EXPECT_EQ(s->Time(), 0);
  EXPECT_FALSE(s->IsPlaying());
  auto trace = Audio::Trace();
  ASSERT_EQ(trace.size(), 1u) << "pause and resume are one play";
  EXPECT_GE(trace[0].endTime, 0);
  // Stopped by hand, so the record has an end time but does not count as finished.
  EXPECT_FALSE(trace[0].finished);
}

TEST_F(AudioSourceTest, EndIsReportedOnceOnTheMainThreadInTheFrameItHappens) {
  AudioSource* s = source(ConstantClip("blip", 0.5));
  AudioSource* looped = source(ConstantClip("loop", 0.2), "Looper");
  looped->SetLoop(true);
  std::vector<std::uint64_t> frames;
  bool mainThread = false;
  s->Finished.Subscribe([&](AudioSource&) {
    frames.push_back(Clock::FrameCount());
    mainThread = Log::IsMainThread();
  });
  int loopEnds = 0;
  looped->Finished.Subscribe([&](AudioSource&) { ++loopEnds; });
  const double start = Clock::RealTime();
  s->Play();
  looped->Play();
  std::uint64_t endFrame = 0;
  // 90 frames are 1.5 s, enough for the 0.2 s loop to wrap seven times without reporting an end.
  for (int i = 0; i < 90; ++i) {
    h.RunFrames(1);
    // Notes the first frame at which 0.5 s have passed. The small margin absorbs rounding in the
    // summed frame times, which could otherwise move the expected frame one later.
    if (!endFrame && Clock::RealTime() - start >= 0.5 - 1e-9) endFrame = Clock::FrameCount();
  }
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], endFrame);
  EXPECT_TRUE(mainThread);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(loopEnds, 0);
  EXPECT_TRUE(looped->IsPlaying());
  auto trace = Audio::Trace();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_TRUE(trace[0].finished);
  EXPECT_NEAR(trace[0].endTime - trace[0].startTime, 0.5, kFrame);
}

TEST_F(AudioSourceTest, VolumeAndGroupsSetTheLevel) {
  auto music = MixerGroup::Get("Music");
  AudioSource* s = source(ConstantClip("dc", 2.0, 0.8f));
  s->SetOutput(music);
  s->SetVolume(0.5f);
  music->SetVolume(0.5f);
  s->Play();
  h.RunFrames(10);
  auto trace = Audio::Trace();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].group, "Music");
  // Source and group volume multiply: 0.5 * 0.5 = 0.25. The clip's level of 0.8 then gives a peak
  // of 0.2.
  EXPECT_FLOAT_EQ(trace[0].volume, 0.25f);
  EXPECT_NEAR(trace[0].peak, 0.2f, 1e-5);
  s->SetVolume(7);
  EXPECT_EQ(s->Volume(), 1.0f);
}

TEST_F(AudioSourceTest, DisablingOrDestroyingStopsTheSound) {
  AudioSource* a = source(ConstantClip("a", 2.0), "A");
  AudioSource* b = source(ConstantClip("b", 2.0), "B");
  a->Play();
  b->Play();
  h.RunFrames(5);
  a->Object().SetActive(false);
  Engine::Destroy(&b->Object());
  h.RunFrames(5);
  EXPECT_EQ(Mixer::Main().ActiveVoices(), 0u);
  // Both plays must be closed in the trace, the disabled one as well as the destroyed one.
  for (const auto& r : Audio::Trace()) EXPECT_GE(r.endTime, 0) << r.clip;
}

TEST_F(AudioSourceTest, NoClipPlaysNothingAndDoesNotFail) {
  auto* s = World::Create("Empty")->Add<AudioSource>();
  s->Play();
  s->SetTime(1);
  h.RunFrames(3);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_TRUE(Audio::Trace().empty());
}

// A scene file names the clip by resource path; the loader finds the file below the assets.
TEST_F(AudioSourceTest, SceneFilesLoadClipsByResourcePath) {
  // The process id keeps test programs that run at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("kiv_audio_assets-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Sounds");
  // 12000 mono samples at 48000 per second last 0.25 s. Their level of 0.5 at volume 0.5 gives the
  // peak of 0.25 checked below.
  ASSERT_TRUE(KivTest::WriteSound(dir / "Sounds" / "beep.wav", std::vector<float>(12000, 0.5f), 1, 48000,
                                   SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  Paths::OverrideAssets(dir);
  // Drops resources cached from the previous assets folder; the second call below does the same
  // for this one before it is deleted.
  Resources::Clear();
  Scenes::RegisterText("Beeper", R"({ "objects": [ { "name": "Beeper", "components": [
      { "type": "AudioSource", "clip": "Sounds/beep", "volume": 0.5, "playOnStart": true, "output": "Mixer/Effects" } ] } ] })");
  ASSERT_TRUE(h.LoadScene("Beeper"));
  h.RunFrames(3);
  auto* s = World::Find("Beeper")->Get<AudioSource>();
  ASSERT_TRUE(s->Clip());
  EXPECT_EQ(s->Clip()->Name(), "beep");
  EXPECT_NEAR(s->Clip()->Length(), 0.25, 1e-9);
  EXPECT_TRUE(s->IsPlaying());
  auto trace = Audio::Trace();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].group, "Effects");
  EXPECT_NEAR(trace[0].peak, 0.25f, 1e-5);
  Paths::ClearOverrides();
  Resources::Clear();
  std::filesystem::remove_all(dir);
}

TEST_F(AudioSourceTest, NoSoundDeviceWarnsAndTimeStillAdvances) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  EXPECT_FALSE(Audio::OpenDevice());
  EXPECT_FALSE(Audio::HasDevice());
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Warning), 1u);
  EXPECT_TRUE(h.Log().Contains("AUDIO: no sound device"));
  // The environment is restored before playback, which goes on without a device: the frames alone
  // move the time.
  if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
  AudioSource* s = source(ConstantClip("quiet", 2.0));
  s->Play();
  h.RunFrames(30);
  EXPECT_NEAR(s->Time(), 0.5, kSample);
}

}  // namespace
