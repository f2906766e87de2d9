// Engine overhead: per-frame calls, routine resumes and scene-file loading.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"

namespace {

class Spinner : public Engine::Component {
 public:
  float angle = 0;
  float speed = 90;
  static void Describe(Engine::Fields<Spinner>& f) { f("angle", &Spinner::angle)("speed", &Spinner::speed); }

 protected:
  void OnFrame() override { angle += speed * 0.016f; }
};
KIV_COMPONENT(Spinner);

// The same work as Spinner through a plain virtual call, as the reference.
struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Tick() = 0;
};
struct PlainSpinner : PlainBase {
  float angle = 0, speed = 90;
  void Tick() override { angle += speed * 0.016f; }
};

void BM_FrameCalls_Engine2000(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  for (int i = 0; i < 2000; ++i) Engine::World::Create("o" + std::to_string(i))->Add<Spinner>();
  Engine::World::RunStarts();
  for (auto _ : state) Engine::World::RunFrame();
  state.counters["us_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Engine::Loop::ResetState();
}
BENCHMARK(BM_FrameCalls_Engine2000)->Unit(benchmark::kMicrosecond);

void BM_FrameCalls_PlainVirtual2000(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> objs;
  for (int i = 0; i < 2000; ++i) objs.push_back(std::make_unique<PlainSpinner>());
  for (auto _ : state) {
    for (auto& o : objs) o->Tick();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameCalls_PlainVirtual2000)->Unit(benchmark::kMicrosecond);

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
  for (;;) co_await Engine::NextFrame{};
}

void BM_Routines10000_OneFrameEach(benchmark::State& state) {
  Engine::Log::SetConsoleEcho(false);
  Engine::Loop::ResetState();
  Engine::Clock::SetFixedStep(1.0 / 60);
  for (int i = 0; i < 10000; ++i) Engine::Routines::Start(waitForever());
  for (auto _ : state) {
    Engine::Clock::Advance(1.0 / 60);
    Engine::Routines::RunFrameStep();
  }
  Engine::Loop::ResetState();
  Engine::Clock::SetFixedStep(0);
}
BENCHMARK(BM_Routines10000_OneFrameEach)->Unit(benchmark::kMillisecond);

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

}  // namespace

BENCHMARK_MAIN();
