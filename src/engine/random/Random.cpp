/*
 * Draws every value from one process-wide Mersenne Twister with a fixed initial seed, so a run
 * repeats its sequence unless it is reseeded.
 */
#include "engine/random/Random.h"

#include <chrono>
#include <random>

namespace Engine {
namespace {
std::mt19937_64& gen() {
  static std::mt19937_64 g{0x6b6976u};
  return g;
}
}  // namespace

void Random::Seed(std::uint64_t seed) { gen().seed(seed); }
void Random::SeedFromTime() {
  gen().seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range returns without drawing, so the shared stream does not advance.
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(gen());
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive < minInclusive) return Range(maxInclusive, minInclusive);
  // Draw over the closed interval: 24 random bits mapped onto [0, 1].
  std::uint64_t bits = gen()() >> 40;
  // The divisor is the largest 24-bit value, so t reaches exactly 1.
  float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
  return minInclusive + (maxInclusive - minInclusive) * t;
}

float Random::Value() { return Range(0.0f, 1.0f); }

}  // namespace Engine
