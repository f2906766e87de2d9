/*
 * Tests video playback at two levels. The VideoPlayback tests step a component frame by frame in a
 * harness at 60 frames per second, with a Recorder noting its events in order, and check time,
 * shown picture, errors and mixed sound. The PlaybackCore test at the end works without a world:
 * it pulls sound from its own mixer and asks the threaded decoder for the pictures due at the
 * sound clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <set>
#include <vector>

#include "PlayHarness.h"
#include "VideoFixtures.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioStream.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/video/MediaReader.h"
#include "engine/video/VideoPlayback.h"
#include "engine/video/detail/PlaybackCore.h"

using Engine::VideoError;
using Engine::VideoFrame;
using Engine::VideoPathKind;
using Engine::VideoPlayback;
using Engine::Testing::PlayHarness;

namespace {

// Writes down a player's events in the order they are raised, along with the details of the latest
// error. The handlers capture this, so the recorder must stay at its address for as long as the
// player may raise events.
struct Recorder {
  std::vector<std::string> events;
  VideoError error = VideoError::None;
  std::string errorText;
  void Watch(VideoPlayback& p) {
    p.Ready.Subscribe([this](VideoPlayback&) { events.push_back("ready"); });
    p.Started.Subscribe([this](VideoPlayback&) { events.push_back("started"); });
    p.Finished.Subscribe([this](VideoPlayback&) { events.push_back("finished"); });
    p.Error.Subscribe([this](VideoPlayback&, VideoError e, const std::string& t) {
      events.push_back("error");
      error = e;
      errorText = t;
    });
  }
  int Count(const std::string& name) const { return static_cast<int>(std::count(events.begin(), events.end(), name)); }
};

// Subscribes before the caller can open anything, so no event is missed. The object's name
// matters: the sound test looks up its mixer record under "Player". The component belongs to the
// world object, not to the caller.
VideoPlayback* makePlayer(Recorder& rec) {
  auto* p = Engine::World::Create("Player")->Add<VideoPlayback>();
  rec.Watch(*p);
  return p;
}

std::string fixture(const char* name) { return VideoFixtures::Get(name).string(); }

// Loudest sample among the chunks that start before the given time, taken straight from the file
// as a reference for the mixed output. A chunk that starts just before the limit counts in full.
float filePeak(const std::string& path, double until) {
  Engine::MediaReader r(path);
  Engine::VideoFrame f;
  Engine::AudioChunk c;
  float peak = 0;
  for (auto item = r.Next(f, c); item != Engine::MediaReader::Item::End; item = r.Next(f, c))
    if (item == Engine::MediaReader::Item::Sound && c.time < until)
      for (float x : c.samples) peak = std::max(peak, std::abs(x));
  return peak;
}

}  // namespace

TEST(VideoPlayback, FixedStepShowsThePictureDueAtEveryFrame) {
  PlayHarness h;
  Recorder rec;
  VideoPlayback* p = makePlayer(rec);
  p->Open(fixture("pictures.mp4"), VideoPathKind::Absolute);
  std::set<double> shown;
  ASSERT_TRUE(h.RunUntil([&] {
    if (p->CurrentFrame()) {
      // The picture due is the last one that started: at 0.5 s, 12.5 rounds down to 12, giving
      // 0.48. The small addition keeps a time such as 0.04 from falling to the picture before
      // through floating-point error.
      const double due = std::floor(p->CurrentTime() * 25 + 1e-6) / 25;
      // The last of the 50 pictures starts at 49 / 25 = 1.96 and stays up until the end at 2.0.
      EXPECT_NEAR(p->CurrentFrame()->time, std::min(due, 1.96), 1e-6) << "at " << p->CurrentTime();
      shown.insert(p->CurrentFrame()->time);
    }
    return rec.Count("finished") > 0;
  }, "the end of the video", 400));
  EXPECT_EQ((std::vector<std::string>{"ready", "started", "finished"}), rec.events);
  // No picture was skipped: a set keeps each time once, and 2 s at 25 per second are 50 pictures.
  EXPECT_EQ(shown.size(), 50u);
  // The end is noticed in a frame step, so the time may be off by up to one step of 1/60 s.
  EXPECT_NEAR(p->CurrentTime(), 2.0, 1.0 / 60 + 1e-6);
  EXPECT_NEAR(static_cast<double>(h.FramesRun()), 2.0 * 60, 2);
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_TRUE(p->IsFinished());
}

TEST(VideoPlayback, PauseSeekStopAndPlayAgain) {
  PlayHarness h;
  Recorder rec;
  VideoPlayback* p = makePlayer(rec);
  // Opened without starting, yet the first picture and the duration must be there after one frame.
  p->Open(fixture("pictures.mp4"), VideoPathKind::Absolute, false);
  h.RunFrames(1);
  ASSERT_EQ(rec.Count("ready"), 1);
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_NEAR(p->Duration(), 2.0, 0.05);
  ASSERT_NE(p->CurrentFrame(), nullptr) << "the first picture shows while paused";
  EXPECT_EQ(p->CurrentFrame()->time, 0.0);

  p->Play();
  // 30 frames of 1/60 s advance the clock by exactly 0.5 s. The same number of frames after Pause
  // must add nothing.
  h.RunFrames(30);
  EXPECT_NEAR(p->CurrentTime(), 0.5, 1e-6);
  p->Pause();
  // An unchanged serial shows that no new picture was put up while paused.
  const auto serial = p->FrameSerial();
  h.RunFrames(30);
  EXPECT_NEAR(p->CurrentTime(), 0.5, 1e-6);
  EXPECT_EQ(p->FrameSerial(), serial);

  p->Seek(1.5);
  h.RunFrames(1);
  EXPECT_NEAR(p->CurrentTime(), 1.5, 1e-6);
  ASSERT_NE(p->CurrentFrame(), nullptr);
  // 1.5 s falls within picture 37, which starts at 37 / 25 = 1.48.
  EXPECT_NEAR(p->CurrentFrame()->time, 1.48, 1e-6);
  // Several seeks to the same place within one frame must end on the same picture as a single one.
  for (int i = 0; i < 5; ++i) p->Seek(1.5);  // a seek bar held still
  h.RunFrames(1);
  EXPECT_NEAR(p->CurrentFrame()->time, 1.48, 1e-6);

  // Unlike Pause, Stop goes back to time 0 and the first picture, and the player can be started
  // again without reopening.
  p->Stop();
  h.RunFrames(1);
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_EQ(p->CurrentTime(), 0.0);
  EXPECT_EQ(p->CurrentFrame()->time, 0.0);
  p->Play();
  ASSERT_TRUE(h.RunUntil([&] { return rec.Count("finished") == 1; }, "the end", 200));
  p->Play();  // after the end, play starts over
  h.RunFrames(3);
  EXPECT_TRUE(p->IsPlaying());
  // Three frames are 0.05 s, so the clock must have started again from 0 and not gone on from 2.0.
  EXPECT_LT(p->CurrentTime(), 0.1);
}

TEST(VideoPlayback, LoopingNeverFinishes) {
  PlayHarness h;
  Recorder rec;
  VideoPlayback* p = makePlayer(rec);
  p->SetLooping(true);
  p->Open(fixture("pictures.mp4"), VideoPathKind::Absolute);
  // The video lasts 2 s, so 2.5 s of play ends 0.5 s into the second round. The picture check
  // rules out one left over from the first round.
  h.RunSeconds(2.5);
  EXPECT_EQ(rec.Count("finished"), 0);
  EXPECT_TRUE(p->IsPlaying());
  EXPECT_NEAR(p->CurrentTime(), 0.5, 0.05);
  ASSERT_NE(p->CurrentFrame(), nullptr);
  EXPECT_LT(p->CurrentFrame()->time, 0.6);
}

TEST(VideoPlayback, OpensFromTheAssetsFolder) {
  PlayHarness h;
  Recorder rec;
  Engine::Paths::OverrideAssets(VideoFixtures::Dir());
  VideoPlayback* p = makePlayer(rec);
  p->Open("pictures.mp4", VideoPathKind::Assets);
  h.RunFrames(2);
  // The override is static state and would otherwise carry over into later tests.
  Engine::Paths::ClearOverrides();
  EXPECT_EQ(rec.Count("ready"), 1) << rec.errorText;
  EXPECT_TRUE(p->IsPlaying());
}

struct Broken {
  const char* name;
  // Called inside the test, so the damaged files are made only when their case runs.
  std::string (*path)();
  VideoPathKind kind;
  VideoError error;
};

class VideoPlaybackBroken : public testing::TestWithParam<Broken> {};

TEST_P(VideoPlaybackBroken, RaisesOneErrorAndNeverFinishes) {
  PlayHarness h;
  Recorder rec;
  Engine::Paths::OverrideAssets(VideoFixtures::Dir());
  VideoPlayback* p = makePlayer(rec);
  p->Open(GetParam().path(), GetParam().kind);
  h.RunUntil([&] { return rec.Count("error") > 0; }, "the error event", 600);
  // A few more frames give a second error or a late finish the chance to show up.
  h.RunFrames(5);
  Engine::Paths::ClearOverrides();
  EXPECT_EQ(rec.Count("error"), 1);
  EXPECT_EQ(rec.Count("finished"), 0);
  EXPECT_EQ(rec.error, GetParam().error) << rec.errorText;
  EXPECT_FALSE(rec.errorText.empty());
  EXPECT_EQ(p->GetState(), VideoPlayback::State::Failed);
  EXPECT_FALSE(p->IsPlaying());
}

// The three InvalidPath cases are about the kind of path, not the file: the absolute path given as
// an asset names an existing fixture and is still refused. The truncated video opens normally and
// fails only when its data runs out, so its error can come long after the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoPlaybackBroken,
    testing::Values(
        Broken{"missing", [] { return (VideoFixtures::Scratch() / "none.mp4").string(); }, VideoPathKind::Absolute, VideoError::FileNotFound},
        Broken{"garbage", [] { return VideoFixtures::Garbage().string(); }, VideoPathKind::Absolute, VideoError::CannotOpen},
        Broken{"soundOnly", [] { return fixture("tone.m4a"); }, VideoPathKind::Absolute, VideoError::NoVideoStream},
        Broken{"truncated", [] { return VideoFixtures::Truncated("sync.mp4", 0.5).string(); }, VideoPathKind::Absolute, VideoError::Truncated},
        Broken{"relativeAsAbsolute", [] { return std::string("pictures.mp4"); }, VideoPathKind::Absolute, VideoError::InvalidPath},
        Broken{"leavesAssets", [] { return std::string("../fixtures/pictures.mp4"); }, VideoPathKind::Assets, VideoError::InvalidPath},
        Broken{"absoluteAsAssets", [] { return fixture("pictures.mp4"); }, VideoPathKind::Assets, VideoError::InvalidPath},
        Broken{"missingAsset", [] { return std::string("nothing.mp4"); }, VideoPathKind::Assets, VideoError::FileNotFound}),
    [](const testing::TestParamInfo<Broken>& i) { return std::string(i.param.name); });

TEST(VideoPlayback, ReopeningReportsOnlyTheNewMedia) {
  PlayHarness h;
  Recorder rec;
  VideoPlayback* p = makePlayer(rec);
  // Replaced before a single frame has run, so the error of the garbage file must never reach the
  // recorder.
  p->Open(VideoFixtures::Garbage().string(), VideoPathKind::Absolute);
  p->Open(fixture("pictures.mp4"), VideoPathKind::Absolute);
  // A handler may switch to another video; the old one must not report any further.
  p->Finished.Subscribe([&](VideoPlayback& self) {
    // The recorder subscribed first, so the count already includes the end being reported: 1 for
    // the first video, which opens the second, and 2 for the second, which ends the chain. Open is
    // called here from inside the player's own event.
    if (rec.Count("finished") == 1) self.Open(fixture("sync.mp4"), VideoPathKind::Absolute);
  });
  ASSERT_TRUE(h.RunUntil([&] { return rec.Count("finished") == 2; }, "both videos to end", 1000));
  EXPECT_EQ((std::vector<std::string>{"ready", "started", "finished", "ready", "started", "finished"}), rec.events);
  EXPECT_EQ(rec.Count("error"), 0);
}

TEST(VideoPlayback, DestroyingThePlayerMidwayStopsCleanly) {
  PlayHarness h;
  // With old voices cleared, the count of active voices below depends on this player alone.
  Engine::Audio::Reset();  // tails of earlier tests' voices
  Recorder rec;
  VideoPlayback* p = makePlayer(rec);
  p->Open(fixture("sync.mp4"), VideoPathKind::Absolute);
  h.RunFrames(10);
  EXPECT_TRUE(p->HasSound());
  Engine::Destroy(&p->Object());
  // After the object is destroyed in mid-play, these frames let its voice leave the mixer and
  // would bring out any late event.
  h.RunFrames(30);
  EXPECT_EQ(Engine::Mixer::Main().ActiveVoices(), 0u);
  EXPECT_EQ(rec.Count("finished") + rec.Count("error"), 0);
}

TEST(VideoPlayback, SoundPlaysThroughTheMixerAtTheVideoVolume) {
  PlayHarness h;
  Engine::Audio::Reset();
  Recorder rec;
  VideoPlayback* p = makePlayer(rec);
  p->SetVolume(0.5f);
  p->Open(fixture("sync.mp4"), VideoPathKind::Absolute);
  h.RunSeconds(1.5);
  auto trace = Engine::Audio::Trace();
  // The mixer's record carries the name of the player's object as its label.
  auto it = std::find_if(trace.begin(), trace.end(), [](const Engine::PlayRecord& r) { return r.label == "Player"; });
  ASSERT_NE(it, trace.end());
  EXPECT_NEAR(it->playedSeconds, 1.5, 0.1);
  // The reference peak covers the same first 1.5 s of the file, so both sides see the same beeps.
  EXPECT_NEAR(it->peak, 0.5f * filePeak(fixture("sync.mp4"), 1.5), 0.01) << "the file's sound at half volume";
  p->Pause();
  h.RunSeconds(0.5);
  trace = Engine::Audio::Trace();
  // The trace is a snapshot, so it is fetched again, and the search is repeated because the
  // assignment invalidates the old iterator. Had the sound gone on, about 2.0 s would be recorded.
  it = std::find_if(trace.begin(), trace.end(), [](const Engine::PlayRecord& r) { return r.label == "Player"; });
  EXPECT_NEAR(it->playedSeconds, 1.5, 0.1) << "paused: no sound mixed";
}

// The threaded decoder against a mixer pulled like a sound device: every picture goes on screen
// within its own frame time of the sound clock, and the flashes meet the beeps in the output.
TEST(PlaybackCore, PicturesFollowTheSoundClockWithin40ms) {
  using Engine::VideoDetail::PlaybackCore;
  // A mixer of its own that only this test pulls, so the loop below alone decides how fast sound
  // is consumed.
  Engine::Mixer mixer;
  Engine::AudioStream::Options so;
  auto stream = Engine::AudioStream::Create(so, mixer);
  stream->Play();
  PlaybackCore::Options o;
  // The decoder feeds the same stream that the mixer plays, which ties the picture clock to the
  // sound actually pulled.
  o.sound = stream;
  PlaybackCore core(fixture("sync.mp4"), o);
  // Opening happens on another thread, so the phase may be read only after this wait.
  ASSERT_TRUE(core.WaitOpened(5));
  ASSERT_EQ(core.GetPhase(), PlaybackCore::Phase::Open);
  ASSERT_TRUE(core.DecodesSound());
  std::unique_ptr<VideoFrame> slot;
  constexpr std::size_t kBlock = 480;  // 10 ms
  // Two interleaved channels for each sound frame.
  std::vector<float> block(kBlock * 2);
  std::vector<double> flashes, beeps;
  // mixed is the output time in seconds and dates the beeps. Pictures are dated by the core's
  // sound clock instead, so the final comparison covers both.
  double lastLoud = -1, maxLag = 0, mixed = 0;
  int pictures = 0;
  // The guard ends a run that gets stuck. The 4 s file needs about 400 blocks of 10 ms.
  for (int guard = 0; guard < 20000 && !(core.SoundEnded() && core.PicturesEnded()); ++guard) {
    // Let the sound thread fill the stream first, as a device's buffer would be ahead.
    for (int wait = 0; wait < 500 && stream->QueuedSeconds() < 0.02 && !core.SoundEnded(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mixer.Mix(block.data(), kBlock);
    for (std::size_t i = 0; i < kBlock; ++i) {
      const double t = mixed + static_cast<double>(i) / 48000;
      // The same onset rule as in the media reader test: one channel, with more than 0.1 s of
      // quiet between beeps.
      if (std::abs(block[i * 2]) < 0.05f) continue;
      if (lastLoud < 0 || t - lastLoud > 0.1) beeps.push_back(t);
      lastLoud = t;
    }
    mixed += static_cast<double>(kBlock) / 48000;
    // Keeps the clock from going below the first picture's time of 0.
    const double clock = std::max(0.0, core.SoundClock());
    // Waits until decoding has passed the clock, so a slow machine isn't counted as picture lag.
    ASSERT_TRUE(core.WaitDecodedBeyond(clock, 5));
    while (core.TakeDue(clock, pictures == 0, slot)) {
      ++pictures;
      maxLag = std::max(maxLag, clock - slot->time);
      // Dated by the clock at which the picture is shown, not by its own timestamp, since the test
      // is about what a viewer would notice.
      if (VideoFixtures::Brightness(*slot) > 128) flashes.push_back(clock);
      // Goes round again only if another picture is already due. Otherwise the next block of sound
      // must be mixed first to move the clock on.
      if (!core.WaitDecodedBeyond(clock, 5) || core.HasPictureBeyond(clock) || core.PicturesEnded()) break;
    }
  }
  EXPECT_GE(pictures, 99);
  // One picture length of 40 ms, plus one 10 ms block because the clock is looked at only once per
  // block, plus a little for rounding.
  EXPECT_LT(maxLag, 0.040 + 0.010 + 1e-6);
  ASSERT_EQ(flashes.size(), 4u);
  ASSERT_EQ(beeps.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_LT(std::abs(flashes[i] - beeps[i]), 0.040) << "marker " << i;
}
