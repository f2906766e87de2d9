// Engine overhead: per-frame calls, routine resumes and scene-file loading.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Compare.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"

namespace {

// Times the engine's own overhead by filling the world with trivial components, endless routines
// or generated scene text and then repeating one engine call per iteration. Setup and teardown
// stay outside the timed loops. The benchmarks share the engine's static state, so each one resets
// the loop before it builds and again after it measures, and those that set a fixed step put it
// back to 0. The comparisons and targets at the end find the benchmarks by name.
class Spinner : public Engine::Component {
 public:
  float angle = 0;
  // At 90 each OnFrame call adds 90 * 0.016 = 1.44 to angle; the step is constant, so the clock is
  // never read.
  float speed = 90;
  // sceneOf writes "speed" under the name given here, so renaming the field means changing the
  // scene text too.
  static void Describe(Engine::Fields<Spinner>& f) { f("angle", &Spinner::angle)("speed", &Spinner::speed); }

  // Public here so the reference loop can make the same virtual call without the engine.
  void OnFrame() override { angle += speed * 0.016f; }
};
KIV_COMPONENT(Spinner);

// Starts are run here so that they don't fall into the first timed frame. The returned pointers
// are not owned by the vector.
std::vector<Spinner*> makeSpinners(int n) {
  std::vector<Spinner*> out;
  for (int i = 0; i < n; ++i) out.push_back(Engine::World::Create("o" + std::to_string(i))->Add<Spinner>());
  Engine::World::RunStarts();
  return out;
}

void BM_FrameCalls_Engine2000(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  makeSpinners(2000);
  for (auto _ : state) Engine::World::RunFrame();
  // The rate is iterations per second, and inverting it gives the time of one: 1000 frames in 0.02
  // s is 50000 per second, so 20 microseconds.
  state.counters["us_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Engine::Loop::ResetState();
}
BENCHMARK(BM_FrameCalls_Engine2000)->Unit(benchmark::kMicrosecond);

// Reference: a plain loop of virtual calls over the same 2000 components. The compiler would
// otherwise turn the call into an inlined guess of the type, which no engine loop can do.
__attribute__((optimize("no-devirtualize", "no-devirtualize-speculatively"))) void BM_FrameCalls_PlainVirtual2000(
    benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  std::vector<Spinner*> objs = makeSpinners(2000);
  for (auto _ : state) {
    for (Spinner* o : objs) o->OnFrame();
    // Makes the compiler treat the new angles as read, so it can't drop or merge the stores
    // between iterations.
    benchmark::ClobberMemory();
  }
  Engine::Loop::ResetState();
}
BENCHMARK(BM_FrameCalls_PlainVirtual2000)->Unit(benchmark::kMicrosecond);

// Goes through the whole Loop::RunFrame, where the first benchmark calls only World::RunFrame.
void BM_WholeFrame_2000Components(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  Engine::Clock::SetFixedStep(1.0 / 60);
  for (int i = 0; i < 2000; ++i) Engine::World::Create("o" + std::to_string(i))->Add<Spinner>();
  for (auto _ : state) Engine::Loop::RunFrame(1.0 / 60);
  Engine::Loop::ResetState();
  Engine::Clock::SetFixedStep(0);
}
BENCHMARK(BM_WholeFrame_2000Components)->Unit(benchmark::kMicrosecond);

Engine::Routine waitForever() {
  // Never finishes, so all 10000 routines are still waiting at every iteration.
  for (;;) co_await Engine::NextFrame{};
}

void BM_Routines10000_OneFrameEach(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  Engine::Clock::SetFixedStep(1.0 / 60);
  for (int i = 0; i < 10000; ++i) Engine::Routines::Start(waitForever());
  for (auto _ : state) {
    // Only the routine step is run, not the whole loop, so the clock is moved by hand.
    Engine::Clock::Advance(1.0 / 60);
    Engine::Routines::RunFrameStep();
  }
  Engine::Loop::ResetState();
  Engine::Clock::SetFixedStep(0);
}
BENCHMARK(BM_Routines10000_OneFrameEach)->Unit(benchmark::kMillisecond);

// Object 20 gets position [3, 2, 0], speed 20 and a child, as every tenth object does; 500 objects
// therefore bring 50 children.
std::string sceneOf(int objects) {
  std::string s = "{\"objects\": [";
  for (int i = 0; i < objects; ++i) {
    if (i) s += ",";
    s += "{\"name\": \"obj" + std::to_string(i) + "\", \"position\": [" + std::to_string(i % 17) + ", " +
         std::to_string(i % 9) + ", 0], \"components\": [{\"type\": \"Spinner\", \"speed\": " +
         std::to_string(i % 360) + "}]";
    if (i % 10 == 0) s += ", \"children\": [{\"name\": \"child\", \"scale\": [0.5, 0.5, 1]}]";
    s += "}";
  }
  return s + "]}";
}

void BM_LoadSceneFile500Objects(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  Engine::Scenes::RegisterText("bench500", sceneOf(500));
  for (auto _ : state) {
    if (!Engine::Scenes::LoadNow("bench500")) state.SkipWithError("scene did not load");
  }
  Engine::Loop::ResetState();
  Engine::Scenes::Unregister("bench500");
}
BENCHMARK(BM_LoadSceneFile500Objects)->Unit(benchmark::kMillisecond);

// A scene switch as the navigator makes it once its fades are left out: a background load of a
// 300-object scene, observed frame by frame, until the new scene is active.
void BM_BackgroundSwitch300Objects(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  Engine::Clock::SetFixedStep(0);
  Engine::Scenes::RegisterText("bench300a", sceneOf(300));
  Engine::Scenes::RegisterText("bench300b", sceneOf(300));
  // Scene a is loaded first and flip starts false, so each iteration switches to the other scene.
  Engine::Scenes::LoadNow("bench300a");
  bool flip = false;
  for (auto _ : state) {
    auto op = Engine::Scenes::LoadInBackground(flip ? "bench300a" : "bench300b");
    flip = !flip;
    while (!op->IsDone()) Engine::Loop::RunFrame(0);
  }
  Engine::Loop::ResetState();
  Engine::Scenes::Unregister("bench300a");
  Engine::Scenes::Unregister("bench300b");
}
BENCHMARK(BM_BackgroundSwitch300Objects)->Unit(benchmark::kMillisecond);

KIV_BENCH_COMPARE("BM_FrameCalls_Engine2000", "BM_FrameCalls_PlainVirtual2000", 2.0);
KIV_BENCH_TARGET("BM_FrameCalls_Engine2000", 20);
KIV_BENCH_TARGET("BM_Routines10000_OneFrameEach", 1000);
KIV_BENCH_TARGET("BM_LoadSceneFile500Objects", 20000);
KIV_BENCH_TARGET("BM_BackgroundSwitch300Objects", 50000);

}  // namespace
