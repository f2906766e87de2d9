// Start-up: the app from process start to its first drawn frame of the start-up scene, beside a
// bare SDL2 program that opens the same window and renderer, reads the same start-up picture and
// draws it once (and, for scale, one that only opens a window). All run headless and quit.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Compare.h"
#include "engine/io/Paths.h"

// Each benchmark spawns a program, waits for it to exit and times the child's whole life by the
// wall clock, so process creation and shutdown count too. Children inherit this process's
// environment, so the SDL drivers must be set before the first spawn.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The argument pointers refer straight into p and the by-value args, so both must outlive the
// spawn call.
bool runOnce(const fs::path& program, std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string p = program.string();
  argv.push_back(p.data());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, p.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal counts as a failure, just like a non-zero exit status.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The final 0 keeps a driver the caller has already set.
void prepareEnvironment() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void BM_Startup_AppToFirstFrame(benchmark::State& state) {
  prepareEnvironment();
  fs::path app = Engine::Paths::ExecutableDir().parent_path() / "kiv";
  if (!fs::exists(app)) {
    state.SkipWithError("the kiv executable is not built beside the benchmarks");
    return;
  }
  for (auto _ : state)
    if (!runOnce(app, {"--headless", "--frames", "1"})) state.SkipWithError("kiv did not start");
}
// Real time is needed because the work happens in the child, outside this process's own CPU time.
BENCHMARK(BM_Startup_AppToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_Startup_EmptySdlWindow(benchmark::State& state) {
  prepareEnvironment();
  fs::path program = Engine::Paths::ExecutableDir() / "kiv_empty_window";
  for (auto _ : state)
    if (!runOnce(program, {})) state.SkipWithError("the reference program did not run");
}
BENCHMARK(BM_Startup_EmptySdlWindow)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_Startup_BareSdlPicture(benchmark::State& state) {
  prepareEnvironment();
  fs::path program = Engine::Paths::ExecutableDir() / "kiv_startup_picture";
  fs::path picture = Engine::Paths::Assets() / "Pictures" / "Backgrounds" / "loading.pixels";
  // The packed picture is preferred; otherwise loading.pixels becomes loading.png in the same
  // folder.
  if (!fs::exists(picture)) picture.replace_extension(".png");
  if (!fs::exists(picture)) {
    state.SkipWithError("the start-up picture is not built");
    return;
  }
  for (auto _ : state)
    if (!runOnce(program, {picture.string()})) state.SkipWithError("the reference program did not draw");
}
BENCHMARK(BM_Startup_BareSdlPicture)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Names must include the iterations and real_time suffixes, or the summary finds no figure and
// omits the row. The limit is in microseconds: 80000 is 80 ms.
KIV_BENCH_TARGET("BM_Startup_AppToFirstFrame/iterations:10/real_time", 80000);
// The limit is a ratio: 60 ms against 40 ms gives 1.5, which still passes.
KIV_BENCH_COMPARE("BM_Startup_AppToFirstFrame/iterations:10/real_time", "BM_Startup_BareSdlPicture/iterations:10/real_time",
                  1.5);

}  // namespace
