// The first entry into the menu and into a game with the real content, in a hidden window like the
// app's: cold (no picture or sound held: all decoded during the switch) and prepared (made ready on
// workers first, as behind the loading screen or an introduction), beside the switch to a small
// scene of one picture. The switch is LoadNow of the scene and its first frame. The longest frame
// while a preparation runs (frames paced as at 60 Hz; the main thread's processor time, as the
// app's frame limit counts it, so other programs on a busy machine do not count) is a figure of
// its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "Compare.h"
#include "SceneBench.h"
#include "engine/log/Log.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr double kStep = KivBench::kSceneStep;

const char* kSmallScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5.4}]},
  {"name": "Picture", "components": [{"type": "SpriteRenderer", "sprite": "Pictures/Decor/Cloud"}]}]})";

double msSince(clock_type::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

// A fresh engine with nothing held, in a hidden window of the app's size, standing on an empty scene.
bool freshStart() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  Engine::Resources::Clear();
  Engine::ObjectTemplate::ClearCache();
  if (Engine::Window::IsOpen()) Engine::Window::Close();
  Engine::Window::Options o;
  o.hidden = true;
  if (!Engine::Window::Open(o)) return false;
  Engine::Clock::SetFixedStep(kStep);
  Engine::Scenes::RegisterText("SwitchBenchEmpty", R"({"objects": []})");
  Engine::Scenes::RegisterText("SwitchBenchSmall", kSmallScene);
  return Engine::Scenes::LoadNow("SwitchBenchEmpty");
}

void switchTo(benchmark::State& state, const std::string& scene, bool prepared) {
  double longest = 0, ownMs = 0;
  for (auto _ : state) {
    if (!freshStart()) {
      state.SkipWithError("no hidden window");
      break;
    }
    if (prepared && !KivBench::PrepareScene(scene, longest)) {
      state.SkipWithError("the preparation did not end (content built?)");
      break;
    }
    const auto t = clock_type::now();
    const double own = KivBench::ThreadMs();
    const bool loaded = Engine::Scenes::LoadNow(scene);
    if (loaded) Engine::Loop::RunFrame(kStep);
    const double took = msSince(t);
    ownMs += KivBench::ThreadMs() - own;
    if (!loaded) {
      state.SkipWithError("the scene did not load (content built?)");
      break;
    }
    state.SetIterationTime(took / 1000);
  }
  if (prepared) state.counters["longest_prep_frame_ms"] = longest;
  // The main thread's own processor time in the switch: the wall time less what other programs
  // on the machine and waits for the disk took from it.
  state.counters["main_thread_cpu_ms"] = ownMs / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  Engine::Loop::ResetState();
  Engine::Resources::Clear();
  Engine::Window::Close();
}

void BM_SceneSwitch_Small(benchmark::State& state) { switchTo(state, "SwitchBenchSmall", false); }
void BM_SceneSwitch_MenuCold(benchmark::State& state) { switchTo(state, "Interface", false); }
void BM_SceneSwitch_MenuPrepared(benchmark::State& state) { switchTo(state, "Interface", true); }
void BM_SceneSwitch_GameCold(benchmark::State& state) { switchTo(state, "cap1game1", false); }
void BM_SceneSwitch_GamePrepared(benchmark::State& state) { switchTo(state, "cap1game1", true); }

// The longest frame's work while the game is prepared, as the iteration's time.
void BM_SceneSwitch_LongestFrameWhilePreparing(benchmark::State& state) {
  for (auto _ : state) {
    double longest = 0;
    if (!freshStart() || !KivBench::PrepareScene("cap1game1", longest)) {
      state.SkipWithError("the preparation did not end (content built?)");
      break;
    }
    state.SetIterationTime(longest / 1000);
  }
  Engine::Loop::ResetState();
  Engine::Resources::Clear();
  Engine::Window::Close();
}

BENCHMARK(BM_SceneSwitch_Small)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SceneSwitch_MenuCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SceneSwitch_MenuPrepared)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SceneSwitch_GameCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SceneSwitch_GamePrepared)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SceneSwitch_LongestFrameWhilePreparing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

KIV_BENCH_TARGET("BM_SceneSwitch_MenuPrepared/iterations:3/manual_time", 50000);
KIV_BENCH_TARGET("BM_SceneSwitch_GamePrepared/iterations:3/manual_time", 50000);
KIV_BENCH_TARGET("BM_SceneSwitch_LongestFrameWhilePreparing/iterations:3/manual_time", 16700);
// The small scene's switch, and each prepared switch beside the cold one it replaces.
KIV_BENCH_TARGET("BM_SceneSwitch_Small/iterations:5/manual_time", 50000);
KIV_BENCH_COMPARE("BM_SceneSwitch_MenuPrepared/iterations:3/manual_time", "BM_SceneSwitch_MenuCold/iterations:3/manual_time",
                  1.0);
KIV_BENCH_COMPARE("BM_SceneSwitch_GamePrepared/iterations:3/manual_time", "BM_SceneSwitch_GameCold/iterations:3/manual_time",
                  1.0);

}  // namespace
