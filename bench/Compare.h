#pragma once
#include <string>
#include <vector>

namespace KivBench {

// A figure printed in the summary: beside a reference benchmark (limit = highest ratio), against
// an absolute limit in microseconds per iteration (reference empty), or a counter of the run
// against its limit (counter set: megabytes, milliseconds, as the counter says).
struct Comparison {
  std::string name;
  std::string reference;
  double limit;
  std::string counter;
};

inline std::vector<Comparison>& Comparisons() {
  static std::vector<Comparison> list;
  return list;
}

struct Register {
  Register(std::string name, std::string reference, double limit, std::string counter = {}) {
    Comparisons().push_back({std::move(name), std::move(reference), limit, std::move(counter)});
  }
};

}  // namespace KivBench

#define KIV_BENCH_CAT2(a, b) a##b
#define KIV_BENCH_CAT(a, b) KIV_BENCH_CAT2(a, b)
#define KIV_BENCH_COMPARE(name, reference, maxRatio) \
  static const KivBench::Register KIV_BENCH_CAT(kivBenchCompare_, __LINE__)(name, reference, maxRatio)
#define KIV_BENCH_TARGET(name, maxMicroseconds) \
  static const KivBench::Register KIV_BENCH_CAT(kivBenchTarget_, __LINE__)(name, "", maxMicroseconds)
#define KIV_BENCH_COUNTER_TARGET(name, counter, max) \
  static const KivBench::Register KIV_BENCH_CAT(kivBenchCounter_, __LINE__)(name, "", max, counter)
