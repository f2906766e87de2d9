#pragma once
#include <atomic>
#include <cstddef>

namespace Engine {

// Counts the live instances of T, as a member of T: soak tests see whether a cache keeps them.
template <typename T>
class LiveCount {
 public:
  LiveCount() noexcept { n_.fetch_add(1, std::memory_order_relaxed); }
  LiveCount(const LiveCount&) noexcept : LiveCount() {}
  LiveCount& operator=(const LiveCount&) noexcept { return *this; }
  ~LiveCount() { n_.fetch_sub(1, std::memory_order_relaxed); }
  static std::size_t Now() { return n_.load(std::memory_order_relaxed); }

 private:
  static inline std::atomic<std::size_t> n_{0};
};

}  // namespace Engine
