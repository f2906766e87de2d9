#pragma once
#include <cstdint>
#include <functional>

namespace Engine {

using TimerId = std::uint64_t;

// Delayed calls in game time ("call this in N seconds"), fired by the main loop after the
// per-frame calls. An owner key lets a component cancel all of its calls, or have them
// cancelled when it is destroyed.
class Timers {
 public:
  static TimerId CallAfter(double seconds, std::function<void()> fn, std::uint64_t owner = 0);
  // Repeats every interval seconds after the first delay, until cancelled.
  static TimerId CallRepeating(double seconds, double interval, std::function<void()> fn, std::uint64_t owner = 0);
  static bool Cancel(TimerId id);
  static void CancelOwner(std::uint64_t owner);
  static bool IsPending(TimerId id);
  static bool HasPending(std::uint64_t owner);
  static void Update();  // fires every call that is due
  static void Reset();
};

// Shorthand used across the code base.
inline TimerId CallAfter(double seconds, std::function<void()> fn) { return Timers::CallAfter(seconds, std::move(fn)); }

}  // namespace Engine
