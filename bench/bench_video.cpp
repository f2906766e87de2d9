// Video: decoding a 720p H.264 clip to RGBA on one thread against the ffmpeg CLI decoding the same
// file on one thread, and the CPU the player takes per second of video when it plays headless.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Compare.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/time/Clock.h"
#include "engine/ui/Canvas.h"
#include "engine/video/MediaReader.h"
#include "engine/video/VideoDisplay.h"
#include "engine/video/VideoPlayback.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

constexpr double kClipSeconds = 10;

// Runs a program with an argument vector (no shell); its exit status, -1 when it cannot start.
int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A 10 s 1280 × 720 30 fps H.264 clip with sound, made once per machine by the ffmpeg CLI.
const fs::path& clip() {
  static fs::path path = [] {
    fs::path dir = fs::temp_directory_path() / "kiv_bench_video";
    fs::create_directories(dir);
    fs::path p = dir / "clip720_v1.mp4";
    if (!fs::exists(p)) {
      fs::path tmp = dir / "clip720_v1.partial.mp4";
      int rc = run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=10",
                    "-f", "lavfi", "-i", "sine=f=440:sample_rate=48000:duration=10", "-c:v", "libx264", "-preset",
                    "medium", "-crf", "23", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags", "+faststart",
                    tmp.string()});
      if (rc == 0) fs::rename(tmp, p);
    }
    return p;
  }();
  return path;
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The whole clip to RGBA with our reader on one thread; the counter is speed as a multiple of real time.
void BM_Video_Decode720pToRgba_1Thread(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  if (!fs::exists(clip())) return state.SkipWithError("the ffmpeg CLI could not make the clip");
  long frames = 0;
  for (auto _ : state) {
    Engine::MediaReader::Options o;
    o.sound = false;
    o.threads = 1;
    Engine::MediaReader r(clip(), o);
    Engine::VideoFrame f;
    Engine::AudioChunk c;
    while (r.Next(f, c) == Engine::MediaReader::Item::Picture) {
      ++frames;
      benchmark::DoNotOptimize(f.pixels.data());
    }
    if (r.Error() != Engine::VideoError::None) return state.SkipWithError(r.ErrorText().c_str());
  }
  state.counters["x_realtime"] = benchmark::Counter(kClipSeconds * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Video_Decode720pToRgba_1Thread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// References: `ffmpeg -threads 1 -i clip -an -f null -`, the library's own decoder on one thread
// (pictures stay YUV), and the same with `-pix_fmt rgba`, which converts like we do. The CLI's own
// start-up (the same command for one frame, run beside it) is taken off each run.
void ffmpegCli(benchmark::State& state, bool rgba) {
  if (!fs::exists(clip())) return state.SkipWithError("the ffmpeg CLI could not make the clip");
  std::vector<std::string> args{"ffmpeg", "-v", "error", "-threads", "1", "-i", clip().string(), "-an"};
  if (rgba) args.insert(args.end(), {"-pix_fmt", "rgba"});
  std::vector<std::string> oneFrame = args;
  oneFrame.insert(oneFrame.end(), {"-frames:v", "1", "-f", "null", "-"});
  args.insert(args.end(), {"-f", "null", "-"});
  using Clock = std::chrono::steady_clock;
  double startup = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (run(oneFrame) != 0) return state.SkipWithError("ffmpeg failed");
    const auto t1 = Clock::now();
    if (run(args) != 0) return state.SkipWithError("ffmpeg failed");
    const auto t2 = Clock::now();
    const double first = std::chrono::duration<double>(t1 - t0).count(), whole = std::chrono::duration<double>(t2 - t1).count();
    startup += first;
    state.SetIterationTime(std::max(whole - first, 1e-6));
  }
  state.counters["startup_ms"] = 1000 * startup / static_cast<double>(state.iterations());
  state.counters["x_realtime"] = benchmark::Counter(kClipSeconds * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
void BM_Video_FfmpegCli_Decode720p_1Thread(benchmark::State& state) { ffmpegCli(state, false); }
void BM_Video_FfmpegCli_Decode720pToRgba_1Thread(benchmark::State& state) { ffmpegCli(state, true); }
BENCHMARK(BM_Video_FfmpegCli_Decode720p_1Thread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Video_FfmpegCli_Decode720pToRgba_1Thread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The clip through the player on a fixed-step clock (as fast as it decodes), with its sound in the
// mixer, and with range(0) its display drawn by the software renderer into a hidden 1280 × 720
// window. The counter is the CPU (all threads) per second of video as a share of one core: under
// 100 % keeps up in real time on one core.
void BM_Video_PlayerHeadless_720p(benchmark::State& state) {
  const bool display = state.range(0) != 0;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Engine::Log::SetConsoleEcho(false);
  if (!fs::exists(clip())) return state.SkipWithError("the ffmpeg CLI could not make the clip");
  Engine::Log::MarkMainThread();
  Engine::Window::Options wo;
  wo.hidden = true;
  if (display) Engine::Window::Open(wo);
  double cpu = 0;
  for (auto _ : state) {
    Engine::Loop::ResetState();
    Engine::Clock::SetFixedStep(1.0 / 30);
    Engine::SceneObject* canvas = Engine::World::Create("Canvas");
    canvas->Add<Engine::Canvas>();
    Engine::SceneObject* screen = Engine::World::Create("Screen", canvas);
    auto* rect = screen->Add<Engine::UiRect>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    auto* player = screen->Add<Engine::VideoPlayback>();
    if (display) screen->Add<Engine::VideoDisplay>();
    player->Open(clip().string(), Engine::VideoPathKind::Absolute);
    const double before = cpuSeconds();
    for (int guard = 0; guard < 2000 && !player->IsFinished(); ++guard) Engine::Loop::RunFrame(1.0 / 30);
    cpu += cpuSeconds() - before;
    if (!player->IsFinished()) return state.SkipWithError("the player did not reach the end");
  }
  Engine::Loop::ResetState();
  Engine::Clock::SetFixedStep(0);
  Engine::Window::Close();
  state.counters["cpu_pct_of_core_per_video_s"] = cpu / (kClipSeconds * static_cast<double>(state.iterations())) * 100;
}
BENCHMARK(BM_Video_PlayerHeadless_720p)->ArgName("display")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

#define KIV_VIDEO_RUN(name) name "/iterations:3/real_time"
#define KIV_VIDEO_CLI(name) name "/iterations:3/manual_time"
KIV_BENCH_COMPARE(KIV_VIDEO_RUN("BM_Video_Decode720pToRgba_1Thread"), KIV_VIDEO_CLI("BM_Video_FfmpegCli_Decode720p_1Thread"), 1.1);
KIV_BENCH_COMPARE(KIV_VIDEO_RUN("BM_Video_Decode720pToRgba_1Thread"), KIV_VIDEO_CLI("BM_Video_FfmpegCli_Decode720pToRgba_1Thread"), 1.0);
// Five times real time: the 10 s clip in 2 s.
KIV_BENCH_TARGET(KIV_VIDEO_RUN("BM_Video_Decode720pToRgba_1Thread"), 2e6);
