// Audio: the mixer's cost per 10 ms block against a plain sum of the same samples, the mixer with
// converted effects and a streamed song, and a 3-minute song decoded into memory against streamed from disk.
#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

#include "Compare.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/MixerGroup.h"
#include "engine/audio/Playback.h"
#include "engine/log/Log.h"

namespace {

constexpr std::size_t kBlock = Engine::Mixer::kRate / 100;  // 10 ms
constexpr int kSources = 32;

std::vector<std::shared_ptr<Engine::AudioClip>> toneClips() {
  std::vector<std::shared_ptr<Engine::AudioClip>> clips;
  for (int i = 0; i < kSources; ++i) {
    const int channels = i % 2 ? 2 : 1;  // the content has both
    std::vector<float> s(static_cast<std::size_t>(Engine::Mixer::kRate) * 2 * static_cast<std::size_t>(channels));
    for (std::size_t k = 0; k < s.size(); ++k)
      s[k] = 0.1f * static_cast<float>(std::sin(2 * std::numbers::pi * (220.0 + 20 * i) * static_cast<double>(k) / 48000));
    clips.push_back(Engine::AudioClip::FromSamples("tone" + std::to_string(i), s, channels, Engine::Mixer::kRate));
  }
  return clips;
}

// 32 looping sources with their volumes and groups, mixed in 10 ms blocks. The real-time
// share of one core is the time per block / 10 ms.
void BM_Audio_Mix32Sources_10ms(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  auto clips = toneClips();
  auto group = Engine::MixerGroup::Get("BenchGroup");
  Engine::Mixer m;
  std::vector<std::unique_ptr<Engine::Playback>> sources;
  for (int i = 0; i < kSources; ++i) {
    auto p = std::make_unique<Engine::Playback>(m);
    p->SetClip(clips[static_cast<std::size_t>(i)]);
    p->SetLoop(true);
    p->SetVolume(0.5f + 0.01f * static_cast<float>(i));
    if (i % 3 == 0) p->SetOutput(group);
    p->Play();
    sources.push_back(std::move(p));
  }
  std::vector<float> out(kBlock * 2);
  for (int i = 0; i < 10; ++i) m.Mix(out.data(), kBlock);  // past the fade-ins
  double busy = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    m.Mix(out.data(), kBlock);
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(out.data());
  }
  // Share of one core when mixing in real time: time per block over the 10 ms it lasts.
  if (state.iterations()) state.counters["core_share_pct"] = busy / static_cast<double>(state.iterations()) / 0.01 * 100;
}
BENCHMARK(BM_Audio_Mix32Sources_10ms)->Unit(benchmark::kMicrosecond);

// Reference: the same 32 clips summed with one gain each and clamped, nothing else.
void BM_Audio_PlainSum32_10ms(benchmark::State& state) {
  auto clips = toneClips();
  std::vector<float> out(kBlock * 2);
  std::size_t pos = 0;
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0.0f);
    for (int i = 0; i < kSources; ++i) {
      const auto& c = *clips[static_cast<std::size_t>(i)];
      const float g = 0.5f;
      const std::size_t frames = static_cast<std::size_t>(c.MixFrames());
      const std::size_t ch = static_cast<std::size_t>(c.MixChannels());
      const float* src = c.MixSamples() + (pos % (frames - kBlock)) * ch;
      if (ch == 2) {
        for (std::size_t k = 0; k < 2 * kBlock; ++k) out[k] += src[k] * g;
      } else {
        for (std::size_t k = 0; k < kBlock; ++k) {
          out[2 * k] += src[k] * g;
          out[2 * k + 1] += src[k] * g;
        }
      }
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    pos += kBlock;
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Audio_PlainSum32_10ms)->Unit(benchmark::kMicrosecond);

// Our mixer may cost at most twice the bare sum, and stays under 2 % of a core (200 us per 10 ms).
KIV_BENCH_COMPARE("BM_Audio_Mix32Sources_10ms", "BM_Audio_PlainSum32_10ms", 2.0);
KIV_BENCH_TARGET("BM_Audio_Mix32Sources_10ms", 200);
KIV_BENCH_TARGET("BM_Audio_Mix31SourcesAndStreamedSong_10ms/iterations:12000", 200);

// A 3-minute stereo song at 44.1 kHz, as the content's songs are.
const std::filesystem::path& songFile() {
  static const std::filesystem::path file = [] {
    auto f = std::filesystem::temp_directory_path() / "kiv_bench_song.ogg";
    if (std::filesystem::exists(f)) return f;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* s = sf_open(f.c_str(), SFM_WRITE, &info);
    std::vector<float> chunk(44100 * 2);
    for (int second = 0; second < 180; ++second) {
      for (std::size_t k = 0; k < 44100; ++k) {
        const double t = second + static_cast<double>(k) / 44100;
        const float v = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * (330 + 110 * (second % 4)) * t));
        chunk[2 * k] = v;
        chunk[2 * k + 1] = v * 0.8f;
      }
      sf_writef_float(s, chunk.data(), 44100);
    }
    sf_close(s);
    return f;
  }();
  return file;
}

// The mixer as the content uses it: 31 looping effects, a third of them recorded at 44.1 or
// 22.05 kHz (converted to the mixer's rate when loaded), and a 44.1 kHz song streamed from disk,
// decoded and converted ahead as it plays. Each 10 ms block includes the stream's servicing.
void BM_Audio_Mix31SourcesAndStreamedSong_10ms(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  std::vector<std::shared_ptr<Engine::AudioClip>> clips;
  for (int i = 0; i < kSources - 1; ++i) {
    const int channels = i % 2 ? 2 : 1;
    const int rate = i % 3 == 0 ? (i % 2 ? 44100 : 22050) : Engine::Mixer::kRate;
    std::vector<float> samples(static_cast<std::size_t>(rate) * 2 * static_cast<std::size_t>(channels));
    for (std::size_t k = 0; k < samples.size(); ++k)
      samples[k] = 0.1f * static_cast<float>(std::sin(2 * std::numbers::pi * (220.0 + 20 * i) * static_cast<double>(k) / rate));
    clips.push_back(Engine::AudioClip::FromSamples("effect" + std::to_string(i), samples, channels, rate));
  }
  auto song = Engine::AudioClip::Load(songFile(), Engine::AudioClip::LoadMode::Stream);
  if (!song) return state.SkipWithError("the song could not be opened");
  Engine::Mixer m;
  std::vector<std::unique_ptr<Engine::Playback>> sources;
  for (std::size_t i = 0; i <= clips.size(); ++i) {
    auto p = std::make_unique<Engine::Playback>(m);
    p->SetClip(i < clips.size() ? clips[i] : song);
    p->SetLoop(true);
    p->SetVolume(0.5f + 0.01f * static_cast<float>(i));
    p->Play();
    sources.push_back(std::move(p));
  }
  std::vector<float> out(kBlock * 2);
  for (int i = 0; i < 10; ++i) {
    m.ServiceStreams();
    m.Mix(out.data(), kBlock);
  }
  for (auto _ : state) {
    m.ServiceStreams();
    m.Mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
}
// Two minutes of sound: the song's decoding is spread over the blocks as in play.
BENCHMARK(BM_Audio_Mix31SourcesAndStreamedSong_10ms)->Unit(benchmark::kMicrosecond)->Iterations(12000);

void BM_Audio_Song3min_DecodeIntoMemory(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  const auto& file = songFile();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto clip = Engine::AudioClip::Load(file, Engine::AudioClip::LoadMode::Decode);
    bytes = clip->MemoryBytes();
    benchmark::DoNotOptimize(clip.get());
  }
  state.counters["memory_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Audio_Song3min_DecodeIntoMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// Streaming decodes the same song as it plays: here the whole song is pulled through the
// mixer as fast as it decodes. Memory is the stream's buffers, whatever the song's length.
void BM_Audio_Song3min_Stream(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  const auto& file = songFile();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto clip = Engine::AudioClip::Load(file, Engine::AudioClip::LoadMode::Stream);
    Engine::Mixer m;
    Engine::Playback p(m);
    p.SetClip(clip);
    p.Play();
    std::vector<float> out(1024 * 2);
    const auto total = static_cast<std::size_t>(clip->MixFrames());
    for (std::size_t done = 0; done < total; done += 1024) {
      m.ServiceStreams();
      m.Mix(out.data(), 1024);
    }
    // The stream's ring holds half a second at the mixer's rate; the decoder adds a few KB.
    bytes = clip->MemoryBytes() + static_cast<std::size_t>(Engine::Mixer::kRate / 2) * 2 * sizeof(float);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["memory_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Audio_Song3min_Stream)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
