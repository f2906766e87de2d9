// The one main of kiv_bench: runs every benchmark, then prints each figure beside its reference.
// Benchmark files declare comparisons with KIV_BENCH_COMPARE / KIV_BENCH_TARGET (bench/Compare.h);
// they must not define a main of their own.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "Compare.h"

namespace {

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      // Per-iteration wall time in microseconds.
      times_[r.benchmark_name()] = r.GetAdjustedRealTime() * multiplier(r.time_unit);
      for (const auto& [key, counter] : r.counters) counters_[r.benchmark_name() + "#" + key] = counter.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-44s %14s %14s %10s %10s  %s\n", "figure", "ours", "reference", "ratio", "target", "");
    for (const auto& c : KivBench::Comparisons()) {
      if (!c.counter.empty()) {
        auto v = counters_.find(c.name + "#" + c.counter);
        if (v == counters_.end()) continue;
        const std::string label = c.name + " " + c.counter;
        std::printf("%-44s %14.2f %14s %10s %10.1f  %s\n", label.c_str(), v->second, "-", "-", c.limit,
                    v->second <= c.limit ? "ok" : "OVER");
        continue;
      }
      auto a = times_.find(c.name);
      if (a == times_.end()) continue;
      if (!c.reference.empty()) {
        auto b = times_.find(c.reference);
        if (b == times_.end()) continue;
        double ratio = a->second / b->second;
        std::printf("%-44s %12.2fus %12.2fus %10.2f %10.2f  %s\n", c.name.c_str(), a->second, b->second, ratio,
                    c.limit, ratio <= c.limit ? "ok" : "OVER");
      } else {
        std::printf("%-44s %12.2fus %14s %10s %8.0fus  %s\n", c.name.c_str(), a->second, "-", "-", c.limit,
                    a->second <= c.limit ? "ok" : "OVER");
      }
    }
  }

 private:
  static double multiplier(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond: return 1e-3;
      case benchmark::kMicrosecond: return 1;
      case benchmark::kMillisecond: return 1e3;
      case benchmark::kSecond: return 1e6;
    }
    return 1;
  }
  std::map<std::string, double> times_;
  std::map<std::string, double> counters_;  // "benchmark#counter"
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Profiles, scores, settings and logs of the scenes and of the apps the benchmarks start go to
  // a scratch folder, never into the user's own.
  namespace fs = std::filesystem;
  std::string scratch = (fs::temp_directory_path() / "kiv-bench-data-XXXXXX").string();
  if (!mkdtemp(scratch.data())) {
    std::perror("kiv_bench: no scratch folder");
    return 1;
  }
  setenv("XDG_DATA_HOME", scratch.c_str(), 1);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
