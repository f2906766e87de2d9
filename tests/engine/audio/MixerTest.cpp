#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "AudioTestSupport.h"
#include "PlayHarness.h"
#include "TempFolder.h"
#include "engine/audio/AudioStream.h"
#include "engine/audio/MixerGroup.h"
#include "engine/audio/Playback.h"

using namespace Engine;
using KivTest::ConstantClip;
using KivTest::LargestStep;
using KivTest::MixLeft;

namespace {

constexpr float kStep = 1.0f / Mixer::kRampFrames;

struct Transition {
  const char* name;
  std::function<void(Mixer&, std::unique_ptr<Playback>&)> act;
  float settlesAt;  // output level once the change has faded through
};

void PrintTo(const Transition& t, std::ostream* os) { *os << t.name; }

class ClickFree : public ::testing::TestWithParam<Transition> {
 protected:
  void TearDown() override { MixerGroup::ResetVolumes(); }
};

// A constant clip makes the output the gain envelope itself: any click is a jump larger than
// one ramp step between two samples.
TEST_P(ClickFree, ChangesRampWithoutJumps) {
  Mixer m;
  auto p = std::make_unique<Playback>(m);
  p->SetClip(ConstantClip("dc", 2.0));
  p->Play();
  std::vector<float> start = MixLeft(m, 600);
  EXPECT_NEAR(start[0], kStep, 1e-6) << "a start fades in from silence";
  EXPECT_FLOAT_EQ(start[Mixer::kRampFrames - 1], 1.0f);
  GetParam().act(m, p);
  std::vector<float> after = MixLeft(m, 2000);
  EXPECT_LE(LargestStep(after, start.back()), kStep + 1e-5);
  EXPECT_NEAR(after.back(), GetParam().settlesAt, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClickFree,
    ::testing::Values(
        Transition{"stop", [](Mixer&, auto& p) { p->Stop(); }, 0.0f},
        Transition{"pause", [](Mixer&, auto& p) { p->Pause(); }, 0.0f},
        Transition{"seek", [](Mixer&, auto& p) { p->SetTime(1.2); }, 1.0f},
        Transition{"volume", [](Mixer&, auto& p) { p->SetVolume(0.25f); }, 0.25f},
        Transition{"group volume",
                   [](Mixer&, auto& p) {
                     auto g = MixerGroup::Get("ClickFreeGroup");
                     p->SetOutput(g);
                     g->SetVolume(0.5f);
                   },
                   0.5f},
        Transition{"clip change", [](Mixer&, auto& p) { p->SetClip(ConstantClip("other", 1.0)); }, 0.0f},
        Transition{"restart", [](Mixer&, auto& p) {
                     p->Stop();
                     p->Play();
                   },
                   1.0f},
        Transition{"destroyed while playing", [](Mixer&, auto& p) { p.reset(); }, 0.0f}));

TEST(Mixer, EndsAreReportedOnlyByDispatchAndOnce) {
  Mixer m;
  Playback once(m), looping(m);
  once.SetClip(ConstantClip("short", 0.01));
  looping.SetClip(ConstantClip("loop", 0.01));
  looping.SetLoop(true);
  int onceEnds = 0, loopEnds = 0;
  once.OnEnd([&] { ++onceEnds; });
  looping.OnEnd([&] { ++loopEnds; });
  once.Play();
  looping.Play();
  MixLeft(m, 4800);  // ten times the clip length
  EXPECT_EQ(onceEnds, 0) << "the mixing side never calls into the owner";
  EXPECT_FALSE(once.IsPlaying());
  EXPECT_TRUE(looping.IsPlaying());
  m.DispatchEnds();
  m.DispatchEnds();
  EXPECT_EQ(onceEnds, 1);
  EXPECT_EQ(loopEnds, 0);
}

TEST(Mixer, LoopWrapsWithoutGap) {
  // A ramp 0, 1/100, …, 99/100 repeated: after the fade-in the output follows it exactly.
  std::vector<float> ramp(100);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 100.0f;
  Mixer m;
  Playback p(m);
  p.SetClip(AudioClip::FromSamples("ramp", ramp, 1, Mixer::kRate));
  p.SetLoop(true);
  p.Play();
  std::vector<float> out = MixLeft(m, 1000);
  for (std::size_t i = Mixer::kRampFrames; i < out.size(); ++i) ASSERT_NEAR(out[i], ramp[i % 100], 1e-6) << "frame " << i;
  EXPECT_NEAR(p.Time(), 0.0, 1e-9) << "1000 frames of a 100-frame loop end on its start";
}

TEST(Mixer, TraceTellsWhatPlayedHowLongAndHowLoud) {
  Mixer m;
  auto group = MixerGroup::Get("TraceGroup");
  group->SetVolume(0.5f);
  Playback p(m);
  p.SetClip(ConstantClip("half", 0.1, 0.8f));
  p.SetVolume(0.5f);
  p.SetOutput(group);
  p.SetLabel("speaker");
  p.Play();
  MixLeft(m, 9600);
  auto trace = m.Trace();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].clip, "half");
  EXPECT_EQ(trace[0].group, "TraceGroup");
  EXPECT_EQ(trace[0].label, "speaker");
  EXPECT_NEAR(trace[0].playedSeconds, 0.1, 1.0 / Mixer::kRate);
  EXPECT_FLOAT_EQ(trace[0].volume, 0.25f);
  EXPECT_NEAR(trace[0].peak, 0.2f, 1e-5);
  EXPECT_TRUE(trace[0].finished);
  MixerGroup::ResetVolumes();
}

TEST(Mixer, ManySourcesClampInsteadOfWrapping) {
  Mixer m;
  std::vector<std::unique_ptr<Playback>> ps;
  for (int i = 0; i < 8; ++i) {
    ps.push_back(std::make_unique<Playback>(m));
    ps.back()->SetClip(ConstantClip("loud", 0.1, 0.9f));
    ps.back()->Play();
  }
  std::vector<float> out = MixLeft(m, 1000);
  EXPECT_FLOAT_EQ(out.back(), 1.0f);
  EXPECT_EQ(m.ActiveVoices(), 8u);
}

TEST(AudioStream, PushedSoundPlaysAtTheMixerRateAndKeepsTime) {
  Mixer m;
  AudioStream::Options o;
  o.frequency = 24000;
  o.channels = 1;
  o.bufferSeconds = 1.0;
  auto s = AudioStream::Create(o, m);
  std::vector<float> tone(24000 / 2, 0.5f);  // half a second
  EXPECT_EQ(s->Push(tone.data(), tone.size()), tone.size());
  EXPECT_NEAR(s->QueuedSeconds(), 0.5, 0.01);
  s->Play();
  std::vector<float> out = MixLeft(m, 12000);  // a quarter of a second
  EXPECT_NEAR(s->PlayedSeconds(), 0.25, 1e-6);
  EXPECT_NEAR(out.back(), 0.5f, 1e-3);
  MixLeft(m, 24000);  // runs dry: silence, the clock stops
  EXPECT_NEAR(s->PlayedSeconds(), 0.5, 0.01);
  EXPECT_GT(s->Underruns(), 0u);
  EXPECT_TRUE(s->IsPlaying());
  s->Flush();
  EXPECT_EQ(s->PlayedSeconds(), 0);
  s->Push(tone.data(), 2400);
  s->MarkEnd();
  int ends = 0;
  s->Voice().OnEnd([&] { ++ends; });
  MixLeft(m, 12000);
  m.DispatchEnds();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(s->IsPlaying());
}

TEST(AudioStream, RefusesWhatDoesNotFit) {
  Mixer m;
  AudioStream::Options o;
  o.bufferSeconds = 0.1;
  auto s = AudioStream::Create(o, m);
  std::vector<float> big(48000 * 2, 0.1f);
  std::size_t took = s->Push(big.data(), 48000);
  EXPECT_LT(took, 4800u + 1);
  EXPECT_GT(took, 4000u);
  EXPECT_EQ(s->WritableFrames(), 0u);
}

// A looping streamed clip whose file is gone by the time it plays: a warning, and the voice ends
// instead of the mixer looping on nothing with its lock held (the app would freeze at the next
// sound command).
TEST(Mixer, ALoopingStreamWhoseFileIsGoneEnds) {
  Engine::Testing::TempFolder dir("kiv_mixer_gone");
  auto file = dir / "song.wav";
  ASSERT_TRUE(KivTest::WriteSound(file, KivTest::Sine(1.0, 44100, 2), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  auto clip = AudioClip::Load(file, AudioClip::LoadMode::Stream);
  ASSERT_TRUE(clip && clip->IsStreamed());
  std::filesystem::remove(file);
  Mixer m;
  Playback p(m);
  p.SetClip(clip);
  p.SetLoop(true);
  int ends = 0;
  p.OnEnd([&] { ++ends; });
  p.Play();
  std::vector<float> buf(512 * 2);
  m.Mix(buf.data(), 512);  // returns: before, it never did
  m.DispatchEnds();
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_EQ(ends, 1);
}

// The same file decoded into memory and streamed sounds the same, also after a seek.
TEST(Mixer, StreamedClipSoundsLikeTheDecodedOne) {
  auto dir = std::filesystem::temp_directory_path() / ("kiv_mixer_stream-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / "tone.wav";
  ASSERT_TRUE(KivTest::WriteSound(file, KivTest::Sine(3.0, 44100, 2), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  auto decoded = AudioClip::Load(file, AudioClip::LoadMode::Decode);
  auto streamed = AudioClip::Load(file, AudioClip::LoadMode::Stream);
  ASSERT_TRUE(decoded && streamed);
  EXPECT_FALSE(decoded->IsStreamed());
  EXPECT_TRUE(streamed->IsStreamed());
  EXPECT_EQ(streamed->MemoryBytes(), 0u);
  EXPECT_NEAR(streamed->Length(), 3.0, 1e-6);

  Mixer a, b;
  Playback pa(a), pb(b);
  pa.SetClip(decoded);
  pb.SetClip(streamed);
  auto run = [&](std::size_t blocks) {
    std::vector<float> ba(512 * 2), bb(512 * 2);
    float worst = 0;
    for (std::size_t i = 0; i < blocks; ++i) {
      a.Mix(ba.data(), 512);
      b.ServiceStreams();
      b.Mix(bb.data(), 512);
      for (std::size_t k = 0; k < ba.size(); ++k) worst = std::max(worst, std::fabs(ba[k] - bb[k]));
    }
    return worst;
  };
  pa.Play();
  pb.Play();
  EXPECT_LT(run(40), 1e-4);
  EXPECT_NEAR(pa.Time(), pb.Time(), 1e-9);
  pa.SetTime(2.0);
  pb.SetTime(2.0);
  b.ServiceStreams();  // a streamed seek reopens the file; its first block is then ready
  EXPECT_LT(run(40), 1e-4);
  EXPECT_NEAR(pb.Time(), 2.0 + 40 * 512.0 / Mixer::kRate, 1e-9);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// As with a device: one thread mixes, the streaming thread decodes ahead, the main thread
// plays, seeks and pushes. Nothing deadlocks, and the streamed sound comes through.
TEST(Mixer, DeviceThreadStreamingThreadAndCommandsTogether) {
  Engine::Testing::TempFolder dir("kiv_mixer_threads");  // other suites may run this test at once
  auto file = dir / "tone.wav";
  ASSERT_TRUE(KivTest::WriteSound(file, KivTest::Sine(2.0, 44100, 2), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  auto clip = AudioClip::Load(file, AudioClip::LoadMode::Stream);
  Mixer m;
  m.StartStreamingThread();
  std::atomic<bool> stop{false};
  std::atomic<float> loudest{0};
  std::thread device([&] {
    std::vector<float> buf(256 * 2);
    while (!stop) {
      m.Mix(buf.data(), 256);
      loudest = std::max(loudest.load(), m.LastPeak());
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  Playback p(m);
  p.SetClip(clip);
  p.SetLoop(true);
  p.Play();
  AudioStream::Options o;
  auto pushed = AudioStream::Create(o, m);
  pushed->Play();
  std::vector<float> chunk(480 * 2, 0.1f);
  for (int i = 0; i < 200; ++i) {
    pushed->Push(chunk.data(), 480);
    if (i % 40 == 10) p.SetTime(0.5);
    if (i % 40 == 20) p.Pause();
    if (i % 40 == 25) p.Play();
    m.DispatchEnds();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // On a busy machine the threads may not have had their turn yet: wait for them, not for a count.
  EXPECT_TRUE(Engine::Testing::WaitUntil([&] { return loudest.load() > 0.3f && pushed->PlayedSeconds() > 0.0; },
                                         "the device thread to mix the streamed clip and the pushed sound"));
  stop = true;
  device.join();
  m.StopStreamingThread();
}

}  // namespace
