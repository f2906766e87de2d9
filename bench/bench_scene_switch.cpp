// A cold switch between real scenes: from the menu into a game with none of the game's pictures
// or sounds held, loaded in the background as the navigator does, frame by frame until the game
// is the active scene. The switch's own time and its longest frame (targets: 50 ms and one frame
// at 60 Hz).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "Compare.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_ColdSwitch_MenuToGame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Engine::Log::SetConsoleEcho(false);
  if (Engine::Window::IsOpen()) Engine::Window::Close();  // headless, as the other scene figures
  const char* games[] = {"cap1game1", "cap1game2", "cap1game6"};
  double longest = 0;
  int i = 0;
  for (auto _ : state) {
    const std::string game = games[i++ % 3];
    Engine::Loop::ResetState();
    Engine::Resources::Clear();
    Engine::Clock::SetFixedStep(1.0 / 60);
    Engine::Random::Seed(7);
    if (!Engine::Scenes::LoadNow("Interface")) return state.SkipWithError("the menu did not come up (content built?)");
    for (int f = 0; f < 10; ++f) Engine::Loop::RunFrame(1.0 / 60);
    const auto start = Clock::now();
    auto op = Engine::Scenes::LoadInBackground(game);
    while (op && !op->IsDone()) {
      const auto f0 = Clock::now();
      Engine::Loop::RunFrame(1.0 / 60);
      longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
      if (std::chrono::duration<double>(Clock::now() - start).count() > 20) break;
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    if (!op || !op->IsDone() || Engine::Scenes::ActiveName() != game)
      return state.SkipWithError(("the switch to " + game + " did not end").c_str());
    state.SetIterationTime(took);
  }
  state.counters["longest_frame_ms"] = longest;
  Engine::Loop::ResetState();
}
BENCHMARK(BM_ColdSwitch_MenuToGame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

KIV_BENCH_TARGET("BM_ColdSwitch_MenuToGame/iterations:3/manual_time", 50000);
KIV_BENCH_COUNTER_TARGET("BM_ColdSwitch_MenuToGame/iterations:3/manual_time", "longest_frame_ms", 16.7);
