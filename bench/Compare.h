#pragma once
#include <string>
#include <vector>

namespace KivBench {

// A figure printed in the summary: beside a reference benchmark (limit = highest ratio), or
// against an absolute limit in microseconds per iteration (reference empty).
struct Comparison {
  std::string name;
  std::string reference;
  double limit;
};

inline std::vector<Comparison>& Comparisons() {
  static std::vector<Comparison> list;
  return list;
}

struct Register {
  Register(std::string name, std::string reference, double limit) {
    Comparisons().push_back({std::move(name), std::move(reference), limit});
  }
};

}  // namespace KivBench

#define KIV_BENCH_CAT2(a, b) a##b
#define KIV_BENCH_CAT(a, b) KIV_BENCH_CAT2(a, b)
#define KIV_BENCH_COMPARE(name, reference, maxRatio) \
  static const KivBench::Register KIV_BENCH_CAT(kivBenchCompare_, __LINE__)(name, reference, maxRatio)
#define KIV_BENCH_TARGET(name, maxMicroseconds) \
  static const KivBench::Register KIV_BENCH_CAT(kivBenchTarget_, __LINE__)(name, "", maxMicroseconds)
