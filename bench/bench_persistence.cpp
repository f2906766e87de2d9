// Persistence and logging: flushing the settings document to both copies, and logging from
// several threads with a call stack in every entry.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Compare.h"
#include "data/SaveDataManager.h"
#include "data/SaveFile.h"
#include "engine/io/BackgroundWriter.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/CallStack.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"
#include "logging/KIVLogger.h"

namespace {
namespace fs = std::filesystem;

// The app's folders in a scratch folder on the same disk as /tmp.
struct Scratch {
  fs::path root;
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "kiv-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) root = tmpl;
    Engine::Paths::OverridePersistentData(root);
    Engine::Preferences::Unload();
    Engine::Log::SetConsoleEcho(false);
  }
  ~Scratch() {
    Engine::Preferences::Unload();
    Engine::Paths::ClearOverrides();
    Engine::Log::SetConsoleEcho(true);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void fillSettings(KivUtils::Data::SaveFile& f) {
  for (int i = 0; i < 50; ++i) f["SETTING_" + std::to_string(i)] = i % 3 == 0 ? std::string("true") : std::to_string(i * 0.125);
}

double flushMicros = 0;

void BM_Persist_Flush50MemberSettings(benchmark::State& state) {
  Scratch scratch;
  KivUtils::Data::SaveFile file("KIV", "settings");
  fillSettings(file);
  int n = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    file["SETTING_0"] = ++n;
    file.Flush();
  }
  flushMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                static_cast<double>(state.iterations());
}
BENCHMARK(BM_Persist_Flush50MemberSettings)->Unit(benchmark::kMicrosecond);

// The same flush (serialise, encrypt, both copies written beside and renamed) with the atomic
// writes' fsync calls left out: what a flush costs apart from waiting for the disk.
void BM_Persist_Flush50MemberSettings_WithoutFsync(benchmark::State& state) {
  Scratch scratch;
  KivUtils::Data::SaveFile file("KIV", "settings");
  fillSettings(file);
  Engine::Files::SetDiskFlushes(false);
  int n = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    file["SETTING_0"] = ++n;
    file.Flush();
  }
  double own = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
               static_cast<double>(state.iterations());
  Engine::Files::SetDiskFlushes(true);
  // Share of a full flush spent flushing to the disk (fsync of files and folder).
  if (flushMicros > 0) state.counters["fsync_share_of_flush"] = 1.0 - own / flushMicros;
}
BENCHMARK(BM_Persist_Flush50MemberSettings_WithoutFsync)->Unit(benchmark::kMicrosecond);

// One atomic replace of a 1 KiB file (write beside, fsync, rename, fsync the folder): a flush is
// two of these, so its figure can be read against the disk it ran on.
void BM_Persist_OneAtomicReplace1KiB(benchmark::State& state) {
  Scratch scratch;
  const std::string block(1024, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(Engine::Files::WriteAtomic(scratch.root / "probe", block));
}
BENCHMARK(BM_Persist_OneAtomicReplace1KiB)->Unit(benchmark::kMicrosecond);

// 10 000 entries from 4 threads through the front into the general log file.
void BM_Log_10000Entries_4Threads(benchmark::State& state) {
  Scratch scratch;
  using KivUtils::Common::Logging::KIVLogger;
  KIVLogger::Shutdown();
  KIVLogger::Init();
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([t] {
        for (int i = 0; i < 2500; ++i) KIVLogger::Log("thread " + std::to_string(t) + " entry " + std::to_string(i), "BENCH");
      });
    for (auto& th : threads) th.join();
  }
  state.counters["entries_per_s"] = benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  KIVLogger::Shutdown();
}
BENCHMARK(BM_Log_10000Entries_4Threads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The call stack every entry carries: capture and name the frames.
void BM_Log_CallStackCapture(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Engine::CallStack::Capture());
}
BENCHMARK(BM_Log_CallStackCapture)->Unit(benchmark::kMicrosecond);

// A setting changed in the settings panel: what the main thread pays (check, store, hand the
// document to the background writer, announce). The writer's own work is waited for outside the
// timing every few changes, so the queue stays as short as a child's taps would leave it.
void BM_Settings_ApplyOnTheMainThread(benchmark::State& state) {
  Scratch scratch;
  // A store another benchmark left would write into its own, older folder.
  KivUtils::Data::SaveDataManager::ResetForTests();
  auto& store = KivUtils::Data::SaveDataManager::getInstance();
  Engine::BackgroundWriter::Wait();
  int n = 0;
  for (auto _ : state) {
    store.sfxVolume((++n % 2) ? 0.25f : 0.75f);
    if (n % 16 == 0) {
      state.PauseTiming();
      Engine::BackgroundWriter::Wait();
      state.ResumeTiming();
    }
  }
  Engine::BackgroundWriter::Wait();
  KivUtils::Data::SaveDataManager::ResetForTests();
}
BENCHMARK(BM_Settings_ApplyOnTheMainThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same change until both copies are on disk: the cost the main thread no longer pays.
void BM_Settings_ApplyUntilOnDisk(benchmark::State& state) {
  Scratch scratch;
  // A store another benchmark left would write into its own, older folder.
  KivUtils::Data::SaveDataManager::ResetForTests();
  auto& store = KivUtils::Data::SaveDataManager::getInstance();
  Engine::BackgroundWriter::Wait();
  int n = 0;
  for (auto _ : state) {
    store.sfxVolume((++n % 2) ? 0.25f : 0.75f);
    Engine::BackgroundWriter::Wait();
  }
  KivUtils::Data::SaveDataManager::ResetForTests();
}
BENCHMARK(BM_Settings_ApplyUntilOnDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

KIV_BENCH_TARGET("BM_Persist_Flush50MemberSettings", 5000);
// Two copies, each one atomic replace: the rest (serialise, encrypt, bookkeeping) must stay small.
KIV_BENCH_COMPARE("BM_Persist_Flush50MemberSettings", "BM_Persist_OneAtomicReplace1KiB", 2.5);
// The ratio is the flush against its writes without fsync: most of a flush is waiting for the disk.
KIV_BENCH_COMPARE("BM_Persist_Flush50MemberSettings", "BM_Persist_Flush50MemberSettings_WithoutFsync", 1000);
// A settings change costs the main thread at most 1 ms, on any disk.
KIV_BENCH_TARGET("BM_Settings_ApplyOnTheMainThread/real_time", 1000);
// Against the same change waited for until both copies are on disk: the disk is off the main thread.
KIV_BENCH_COMPARE("BM_Settings_ApplyOnTheMainThread/real_time", "BM_Settings_ApplyUntilOnDisk/real_time", 0.5);
