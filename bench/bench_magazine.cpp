// The magazine while a child leafs through it, drawn in a hidden window: how long the frame that
// shows the next spread takes when its picture is in the cache window and how long a spread
// outside the window takes to come up (read and decoded on a worker, never in a frame), the
// longest frame while turning every ten frames, and resident memory after leafing through the
// whole magazine twice, which the cache window keeps flat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "Compare.h"
#include "GameBench.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "interface/virtual_revista/VirtualRevista.h"

namespace {

using KivUtils::Interface::VirtualRevista;
using Clock = std::chrono::steady_clock;
constexpr double kStep = 1.0 / 60.0;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Magazine {
  bool ok = false;
  VirtualRevista* reader = nullptr;
  double startMegabytes = 0;

  Magazine() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Engine::Log::SetConsoleEcho(false);
    Engine::Loop::ResetState();
    Engine::Clock::SetFixedStep(kStep);
    if (!Engine::Window::IsOpen()) {
      Engine::Window::Options o;
      o.hidden = true;
      o.width = 1920;
      o.height = 1080;
      Engine::Window::Open(o);
    }
    startMegabytes = KivBench::ResidentMegabytes();
    if (!Engine::Scenes::LoadNow("Revista")) return;
    Engine::Loop::RunFrame(kStep);
    reader = Engine::World::FindComponent<VirtualRevista>();
    if (!reader || reader->pages.size() < 8) return;
    ok = settle(0) >= 0;
    KivBench::ClearSceneAtExit();
  }
  // Frames until the spread of that index is on screen and the window is read; the longest
  // frame on the way, or -1 when it never comes (ten seconds).
  double settle(int index) {
    double longest = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!(reader->ShownDefinitionIndex() == index && !reader->IsLoading())) {
      if (Clock::now() > deadline) return -1;
      longest = std::max(longest, frame());
    }
    return longest;
  }
  double frame() {
    const auto t = Clock::now();
    Engine::Loop::RunFrame(kStep);
    return msSince(t);
  }
  int last() const { return static_cast<int>(reader->pages.size()) - 1; }
};

Magazine& magazine() {
  static Magazine* m = new Magazine;
  return *m;
}

// Reference: a frame of the magazine with nothing happening, drawn the same way.
void BM_Magazine_StillFrame(benchmark::State& state) {
  Magazine& m = magazine();
  if (!m.ok) return state.SkipWithError("the magazine scene did not come up (content built?)");
  for (auto _ : state) Engine::Loop::RunFrame(kStep);
  KivBench::CountFrames(state);
}
BENCHMARK(BM_Magazine_StillFrame)->Unit(benchmark::kMicrosecond);

// The frame in which a turn to a neighbouring spread (read already) happens and shows it.
void BM_Magazine_ShowNextSpread_Cached(benchmark::State& state) {
  Magazine& m = magazine();
  if (!m.ok) return state.SkipWithError("the magazine scene did not come up (content built?)");
  bool forward = true;
  double longest = 0, turnMs = 0;
  for (auto _ : state) {
    if (m.reader->currentDefinitionIndex >= m.last()) forward = false;
    if (m.reader->currentDefinitionIndex <= 0) forward = true;
    const int target = m.reader->currentDefinitionIndex + (forward ? 1 : -1);
    const auto t = Clock::now();
    forward ? m.reader->GoNext() : m.reader->GoPrev();
    turnMs += msSince(t);
    Engine::Loop::RunFrame(kStep);
    const double ms = msSince(t);
    state.SetIterationTime(ms / 1000.0);
    longest = std::max(longest, ms);
    if (m.reader->ShownDefinitionIndex() != target) return state.SkipWithError("the neighbour was not shown at once");
    if (m.settle(target) < 0) return state.SkipWithError("the cache window was not read");
  }
  state.counters["longest_ms"] = longest;
  state.counters["turn_call_ms"] = turnMs / static_cast<double>(state.iterations());
  state.counters["within_16_7ms"] = longest <= 16.7 ? 1 : 0;
}
BENCHMARK(BM_Magazine_ShowNextSpread_Cached)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(32);
KIV_BENCH_TARGET("BM_Magazine_ShowNextSpread_Cached/iterations:32/manual_time", 16700);
KIV_BENCH_COMPARE("BM_Magazine_ShowNextSpread_Cached/iterations:32/manual_time", "BM_Magazine_StillFrame", 1.5);

// A jump outside the cache window (cover ↔ last spread): time until the spread is on screen;
// the frames on the way keep running.
void BM_Magazine_ShowSpread_NotCached(benchmark::State& state) {
  Magazine& m = magazine();
  if (!m.ok) return state.SkipWithError("the magazine scene did not come up (content built?)");
  double longest = 0;
  long frames = 0;
  for (auto _ : state) {
    const int target = m.reader->currentDefinitionIndex == 0 ? m.last() : 0;
    const auto t = Clock::now();
    m.reader->LoadPage(m.reader->pages[static_cast<std::size_t>(target)].pageNumbers.front());
    while (m.reader->ShownDefinitionIndex() != target) {
      longest = std::max(longest, m.frame());
      ++frames;
      if (msSince(t) > 10000) return state.SkipWithError("the spread never came up");
    }
    state.SetIterationTime(msSince(t) / 1000.0);
    if (m.settle(target) < 0) return state.SkipWithError("the cache window was not read");
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames_until_shown"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["within_16_7ms"] = longest <= 16.7 ? 1 : 0;
}
BENCHMARK(BM_Magazine_ShowSpread_NotCached)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(16);
KIV_BENCH_TARGET("BM_Magazine_ShowSpread_NotCached/iterations:16/manual_time", 250000);

// A fast child: a turn every ten frames through the whole magazine and back, without waiting for
// the reads; the iteration's time is its longest frame.
void BM_Magazine_LongestFrameWhileTurning(benchmark::State& state) {
  Magazine& m = magazine();
  if (!m.ok) return state.SkipWithError("the magazine scene did not come up (content built?)");
  double longest = 0;
  for (auto _ : state) {
    double iterationLongest = 0;
    for (int dir : {1, -1}) {
      for (int turn = 0; turn < m.last(); ++turn) {
        dir > 0 ? m.reader->GoNext() : m.reader->GoPrev();
        for (int f = 0; f < 10; ++f) iterationLongest = std::max(iterationLongest, m.frame());
      }
    }
    state.SetIterationTime(iterationLongest / 1000.0);
    longest = std::max(longest, iterationLongest);
    if (m.settle(0) < 0) return state.SkipWithError("the magazine did not settle on the cover");
  }
  state.counters["longest_ms"] = longest;
  state.counters["within_16_7ms"] = longest <= 16.7 ? 1 : 0;
}
BENCHMARK(BM_Magazine_LongestFrameWhileTurning)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(4);
KIV_BENCH_TARGET("BM_Magazine_LongestFrameWhileTurning/iterations:4/manual_time", 16700);

// Resident memory after leafing through the whole magazine once and twice, each spread waited
// for: the same both times, as only the cache window holds pictures.
void BM_Magazine_ResidentMemory(benchmark::State& state) {
  Magazine& m = magazine();
  if (!m.ok) return state.SkipWithError("the magazine scene did not come up (content built?)");
  auto leaf = [&] {
    for (int i = 1; i <= m.last(); ++i) {
      m.reader->GoNext();
      if (m.settle(i) < 0) return false;
    }
    for (int i = m.last() - 1; i >= 0; --i) {
      m.reader->GoPrev();
      if (m.settle(i) < 0) return false;
    }
    return true;
  };
  double first = 0, second = 0;
  for (auto _ : state) {
    if (!leaf()) return state.SkipWithError("a spread never came up");
    first = KivBench::ResidentMegabytes();
    if (!leaf()) return state.SkipWithError("a spread never came up");
    second = KivBench::ResidentMegabytes();
  }
  long held = 0;
  for (const auto& d : m.reader->pages) held += d.page ? 1 : 0;
  state.counters["after_once_MB"] = first;
  state.counters["after_twice_MB"] = second;
  state.counters["growth_MB"] = second - first;
  state.counters["before_scene_MB"] = m.startMegabytes;
  state.counters["spreads_held"] = static_cast<double>(held);
  state.counters["window_spreads"] = static_cast<double>(1 + 2 * m.reader->neighboringPagesToCache);
  state.counters["flat"] = second - first <= 4 ? 1 : 0;
}
BENCHMARK(BM_Magazine_ResidentMemory)->Iterations(1);

}  // namespace
