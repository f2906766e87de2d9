#pragma once
#include <cstdint>

namespace Engine {

// The platform's random generator: one seedable stream for the whole app.
class Random {
 public:
  static void Seed(std::uint64_t seed);
  static void SeedFromTime();
  static int Range(int minInclusive, int maxExclusive);        // returns min when max <= min
  static float Range(float minInclusive, float maxInclusive);  // both ends included
  static float Value();                                         // 0…1, both included
};

}  // namespace Engine
