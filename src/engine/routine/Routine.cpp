/*
 * Drives coroutines frame by frame from one shared list of entries. Starting a routine resumes it
 * at once; when it awaits something, the awaitable fills in a RoutineWait, and SetWait stores it
 * with the suspended handle on the entry being resumed. The frame and end-of-frame steps walk the
 * list and resume the entries whose wait is met. An entry that ends is first marked finished, and
 * compact erases it once no step or resumption is in progress.
 */
#include "engine/routine/Routine.h"

#include <memory>
#include <vector>

#include "engine/log/Guarded.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace Engine {
namespace {

struct Entry {
  RoutineId id = 0;
  std::uint64_t owner = 0;
  std::string ownerName;
  // A nested routine awaited as a temporary lives in its parent's frame, so destroying this
  // outermost frame destroys the whole chain.
  Routine::Handle top;
  std::coroutine_handle<> current;  // innermost suspended coroutine
  RoutineWait wait;
  // Above 0 while the routine is on the call stack. Its frame must not be destroyed then, so a
  // stop is only noted in stopRequested.
  int resuming = 0;
  bool stopRequested = false;
  bool finished = false;
  bool polled = false;          // resumed every frame, whatever it waits for
  std::uint64_t lastFrame = 0;  // frame of its last resumption
};

enum class Phase { Frame, EndOfFrame, Other };

struct Scheduler {
  // Held by pointer so an entry keeps its address when a running routine starts another and the
  // vector grows.
  std::vector<std::unique_ptr<Entry>> entries;
  RoutineId nextId = 1;
  // The entry that SetWait writes to; null when no routine is running.
  Entry* resumingEntry = nullptr;
  Phase phase = Phase::Other;
  int passes = 0;  // > 0 while a step iterates entries
};

Scheduler& sched() {
  static Scheduler s;
  return s;
}

void destroyEntry(Entry& e) {
  if (e.top) e.top.destroy();
  e.top = {};
  e.current = {};
  e.finished = true;
  // Also drops the predicate and whatever it captured.
  e.wait = {};
}

Entry* find(RoutineId id) {
  for (auto& e : sched().entries)
    if (e->id == id && !e->finished) return e.get();
  return nullptr;
}

// Resumes the routine; afterwards it is either waiting again, finished, or failed.
void resume(Entry& e) {
  Scheduler& s = sched();
  // A routine may start another while running. Restoring the outer entry afterwards lets the outer
  // routine's next wait land on itself.
  Entry* prev = s.resumingEntry;
  s.resumingEntry = &e;
  // Cleared first: a coroutine that suspends without calling SetWait stays at None, which is never
  // due unless the entry is polled.
  e.wait = {};
  e.lastFrame = Clock::FrameCount();
  ++e.resuming;
  auto h = e.current;
  h.resume();
  --e.resuming;
  s.resumingEntry = prev;
  // Tests the outermost coroutine, because a nested one that ends passes control to its parent
  // within the same resume call.
  if (e.top.done()) {
    // The exception is stored in the promise, so it has to be reported before the frame is
    // destroyed.
    if (e.top.promise().error) {
      Guarded([&e] { return "ROUTINE: routine of " + (e.ownerName.empty() ? std::string("(no owner)") : e.ownerName) + " failed"; },
              [&e] { std::rethrow_exception(e.top.promise().error); });
    }
    destroyEntry(e);
  } else if (e.stopRequested && e.resuming == 0) {
    // A stop requested while the routine ran takes effect here, at its next suspension.
    destroyEntry(e);
  }
}

void compact() {
  Scheduler& s = sched();
  // Erasing now would shift the indices of a running step or free an entry still in use further up
  // the stack.
  if (s.passes > 0 || s.resumingEntry) return;
  std::erase_if(s.entries, [](const std::unique_ptr<Entry>& e) { return e->finished; });
}

bool due(const Entry& e, std::uint64_t frame) {
  // One resumption per frame: last run in frame 10, due again from frame 11. The recorded wait is
  // not looked at.
  if (e.polled) return frame > e.lastFrame;
  const RoutineWait& w = e.wait;
  if (frame < w.notBeforeFrame) return false;
  switch (w.kind) {
    case RoutineWait::Kind::NextFrame: return true;
    case RoutineWait::Kind::GameSeconds: return Clock::Time() >= w.until;
    case RoutineWait::Kind::RealSeconds: return Clock::RealTime() >= w.until;
    case RoutineWait::Kind::Until: return w.predicate();
    case RoutineWait::Kind::While: return !w.predicate();
    // A finished or unknown id counts as ended.
    case RoutineWait::Kind::Other: return find(w.other) == nullptr;
    case RoutineWait::Kind::FrameEnd:
    case RoutineWait::Kind::None: return false;
  }
  return false;
}

void runStep(Phase phase) {
  Scheduler& s = sched();
  s.phase = phase;
  ++s.passes;
  const std::uint64_t frame = Clock::FrameCount();
  const std::size_t n = s.entries.size();  // routines started during the step wait for the next one
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = *s.entries[i];
    // A step may be running inside a routine's own resumption; that routine cannot be resumed
    // again.
    if (e.finished || e.resuming) continue;
    bool ready = false;
    // Predicates are caller code and may throw. In that case the routine is dropped and the step
    // goes on with the others.
    const bool asked = Guarded([&e] { return "ROUTINE: wait condition of " + e.ownerName + " failed"; }, [&] {
      // Polled routines run in the frame step only, even when they await FrameEnd.
      ready = phase == Phase::EndOfFrame
                  ? (!e.polled && e.wait.kind == RoutineWait::Kind::FrameEnd && frame >= e.wait.notBeforeFrame)
                  : due(e, frame);
    });
    if (!asked) {
      destroyEntry(e);
      continue;
    }
    if (ready) resume(e);
  }
  --s.passes;
  s.phase = Phase::Other;
  compact();
}

}  // namespace

namespace detail {
void SetWait(std::coroutine_handle<> h, RoutineWait wait) {
  Entry* e = sched().resumingEntry;
  // Nothing is recorded in this case, so the scheduler will not resume the coroutine.
  if (!e) {
    Log::Error("ROUTINE: a routine waited outside the routine scheduler; start it with StartRoutine.");
    return;
  }
  e->current = h;
  e->wait = std::move(wait);
}
}  // namespace detail

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
  RoutineWait w;
  w.kind = RoutineWait::Kind::NextFrame;
  w.notBeforeFrame = Clock::FrameCount() + 1;
  detail::SetWait(h, std::move(w));
}

void GameSeconds::await_suspend(std::coroutine_handle<> h) const {
  RoutineWait w;
  w.kind = RoutineWait::Kind::GameSeconds;
  // At game time 5.0, a wait of 2 seconds ends at 7.0. A wait of 0 still lasts until the next
  // frame, because of the frame limit below.
  w.until = Clock::Time() + seconds;
  w.notBeforeFrame = Clock::FrameCount() + 1;
  detail::SetWait(h, std::move(w));
}

void RealSeconds::await_suspend(std::coroutine_handle<> h) const {
  RoutineWait w;
  w.kind = RoutineWait::Kind::RealSeconds;
  w.until = Clock::RealTime() + seconds;
  w.notBeforeFrame = Clock::FrameCount() + 1;
  detail::SetWait(h, std::move(w));
}

void FrameEnd::await_suspend(std::coroutine_handle<> h) const {
  RoutineWait w;
  w.kind = RoutineWait::Kind::FrameEnd;
  // Asked for during the end-of-frame step itself: that frame's end has passed.
  w.notBeforeFrame = Clock::FrameCount() + (sched().phase == Phase::EndOfFrame ? 1 : 0);
  detail::SetWait(h, std::move(w));
}

void Until::await_suspend(std::coroutine_handle<> h) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Until;
  // Moved out of the awaitable, which has already tested it once in await_ready and does not need
  // it again.
  w.predicate = std::move(predicate);
  w.notBeforeFrame = Clock::FrameCount() + 1;
  detail::SetWait(h, std::move(w));
}

void While::await_suspend(std::coroutine_handle<> h) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::While;
  w.predicate = std::move(predicate);
  w.notBeforeFrame = Clock::FrameCount() + 1;
  detail::SetWait(h, std::move(w));
}

bool RoutineHandle::IsRunning() const { return id != 0 && Routines::IsRunning(id); }

void RoutineHandle::await_suspend(std::coroutine_handle<> h) const {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Other;
  w.other = id;
  // No extra frame is added: a waiter placed after its target in the list can go on in the same
  // step in which the target ends.
  w.notBeforeFrame = Clock::FrameCount();
  detail::SetWait(h, std::move(w));
}

RoutineHandle Routines::Start(Routine routine, std::uint64_t owner, std::string ownerName) {
  return start(std::move(routine), owner, std::move(ownerName), false);
}

RoutineHandle Routines::StartPolled(Routine routine, std::uint64_t owner, std::string ownerName) {
  return start(std::move(routine), owner, std::move(ownerName), true);
}

RoutineHandle Routines::start(Routine routine, std::uint64_t owner, std::string ownerName, bool polled) {
  // An empty routine gives a handle with id 0, which reads as not running.
  if (!routine.Valid()) return {};
  Scheduler& s = sched();
  auto e = std::make_unique<Entry>();
  e->polled = polled;
  e->id = s.nextId++;
  e->owner = owner;
  e->ownerName = std::move(ownerName);
  e->top = routine.Release();
  e->current = e->top;
  Entry* raw = e.get();
  s.entries.push_back(std::move(e));
  // Copied before resuming, since a routine that ends without waiting may be erased by compact.
  RoutineId id = raw->id;
  resume(*raw);
  compact();
  return RoutineHandle{id};
}

bool Routines::IsRunning(RoutineId id) { return find(id) != nullptr; }

void Routines::Stop(RoutineId id) {
  if (Entry* e = find(id)) {
    if (e->resuming) {
      // IsRunning stays true until the routine next suspends or ends.
      e->stopRequested = true;
    } else {
      destroyEntry(*e);
      compact();
    }
  }
}

void Routines::StopOwner(std::uint64_t owner) {
  // 0 means no owner, so it must not match all the ownerless routines.
  if (owner == 0) return;
  for (auto& e : sched().entries) {
    if (e->owner != owner || e->finished) continue;
    if (e->resuming) {
      e->stopRequested = true;
    } else {
      destroyEntry(*e);
    }
  }
  compact();
}

std::size_t Routines::Count() {
  std::size_t n = 0;
  for (auto& e : sched().entries)
    if (!e->finished) ++n;
  return n;
}

std::size_t Routines::CountOwner(std::uint64_t owner) {
  std::size_t n = 0;
  for (auto& e : sched().entries)
    if (!e->finished && e->owner == owner) ++n;
  return n;
}

void Routines::RunFrameStep() { runStep(Phase::Frame); }
void Routines::RunEndOfFrameStep() { runStep(Phase::EndOfFrame); }

void Routines::Reset() {
  Scheduler& s = sched();
  for (auto& e : s.entries)
    if (!e->resuming) destroyEntry(*e);
  s.entries.clear();
}

}  // namespace Engine
