/*
 * Keeps pending calls in one shared list and fires those whose game time has come. Cancelling only
 * empties a call's function, and Update removes the emptied entries after its loop, so positions
 * stay valid while calls run. Clock must advance between updates, since due times and frame
 * numbers both come from it.
 */
#include "engine/time/Timers.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/log/Guarded.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace Engine {
namespace {
struct Call {
  TimerId id;
  std::uint64_t owner;
  double due;
  double interval;  // 0: once
  std::uint64_t notBeforeFrame;
  std::function<void()> fn;
};
struct State {
  std::vector<Call> calls;
  TimerId next = 1;
};
State& s() {
  static State st;
  return st;
}
}  // namespace

TimerId Timers::CallAfter(double seconds, std::function<void()> fn, std::uint64_t owner) {
  return CallRepeating(seconds, 0, std::move(fn), owner);
}

TimerId Timers::CallRepeating(double seconds, double interval, std::function<void()> fn, std::uint64_t owner) {
  State& st = s();
  TimerId id = st.next++;
  if (seconds < 0) seconds = 0;
  // The frame limit holds back even a zero delay until the frame count has moved on.
  st.calls.push_back(Call{id, owner, Clock::Time() + seconds, interval > 0 ? interval : 0,
                          Clock::FrameCount() + 1, std::move(fn)});
  return id;
}

bool Timers::Cancel(TimerId id) {
  for (auto& c : s().calls) {
    if (c.id == id && c.fn) {
      c.fn = nullptr;
      return true;
    }
  }
  return false;
}

void Timers::CancelOwner(std::uint64_t owner) {
  // Owner 0 means no owner, so it must not cancel every unowned call.
  if (owner == 0) return;
  for (auto& c : s().calls)
    if (c.owner == owner) c.fn = nullptr;
}

bool Timers::IsPending(TimerId id) {
  for (auto& c : s().calls)
    if (c.id == id && c.fn) return true;
  return false;
}

bool Timers::HasPending(std::uint64_t owner) {
  for (auto& c : s().calls)
    if (c.owner == owner && c.fn) return true;
  return false;
}

void Timers::Update() {
  State& st = s();
  const double now = Clock::Time();
  const auto frame = Clock::FrameCount();
  // Index loop: a call may schedule further calls, which wait for a later frame.
  const std::size_t n = st.calls.size();
  for (std::size_t i = 0; i < n; ++i) {
    Call& c = st.calls[i];
    if (!c.fn || c.due > now || c.notBeforeFrame > frame) continue;
    // The function is taken out first because it may schedule a call, which can reallocate the
    // list and leave c dangling.
    std::function<void()> fn = c.interval > 0 ? c.fn : std::move(c.fn);
    if (c.interval > 0) {
      c.due += c.interval;
      // After a stall the call fires once, not once per missed interval: due 5, interval 1 and now
      // 8.5 give 9.5.
      if (c.due <= now) c.due = now + c.interval;
    } else {
      st.calls[i].fn = nullptr;
    }
    Guarded("TIME: delayed call failed", fn);
  }
  std::erase_if(st.calls, [](const Call& c) { return !c.fn; });
}

// The ID counter carries on, so an old ID cannot match a later call.
void Timers::Reset() { s().calls.clear(); }

}  // namespace Engine
