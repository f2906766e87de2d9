#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace Engine {

using RoutineId = std::uint64_t;

// A resumable routine: a C++20 coroutine returning Routine. It starts when handed to
// Routines::Start (or a component's StartRoutine), runs until its first wait, and is resumed
// by the main loop. Awaiting another Routine runs it nested and continues when it ends.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept {
      auto next = h.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

  // Nested: co_await SomeRoutine();
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    handle_.promise().continuation = parent;
    return handle_;
  }
  void await_resume() {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// What a suspended routine waits for. Filled by the awaitables below.
struct RoutineWait {
  enum class Kind : std::uint8_t { None, NextFrame, GameSeconds, RealSeconds, FrameEnd, Until, While, Other };
  Kind kind = Kind::None;
  double until = 0;
  std::uint64_t notBeforeFrame = 0;
  std::function<bool()> predicate;
  RoutineId other = 0;
};

namespace detail {
// Records the wait of the routine being resumed; the handle is the innermost coroutine.
void SetWait(std::coroutine_handle<> h, RoutineWait wait);
}  // namespace detail

// Waits until the next frame's routine step.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Waits the given seconds of game time (stalls while the time scale is 0).
struct GameSeconds {
  double seconds = 0;
  explicit GameSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Waits the given seconds of real, unscaled time.
struct RealSeconds {
  double seconds = 0;
  explicit RealSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Waits until the end of the current frame, after rendering.
struct FrameEnd {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Waits until the predicate holds; checked at once, then once per frame.
struct Until {
  std::function<bool()> predicate;
  explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const { return predicate(); }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};

// Waits as long as the predicate holds; checked at once, then once per frame.
struct While {
  std::function<bool()> predicate;
  explicit While(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const { return !predicate(); }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};

// A started routine; awaiting it waits until it has ended (or was stopped).
struct RoutineHandle {
  RoutineId id = 0;
  bool IsRunning() const;
  explicit operator bool() const { return id != 0; }
  bool await_ready() const { return !IsRunning(); }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// The scheduler of all routines, driven by the main loop.
class Routines {
 public:
  // Starts a routine for an owner (0 for none) and runs it up to its first wait.
  static RoutineHandle Start(Routine routine, std::uint64_t owner = 0, std::string ownerName = {});
  // Like Start, but resumed once every frame whatever it waits for: its waits only end its steps,
  // so it polls its own conditions.
  static RoutineHandle StartPolled(Routine routine, std::uint64_t owner = 0, std::string ownerName = {});
  static bool IsRunning(RoutineId id);
  static void Stop(RoutineId id);
  static void StopOwner(std::uint64_t owner);
  static std::size_t Count();
  static std::size_t CountOwner(std::uint64_t owner);

  static void RunFrameStep();     // next-frame, seconds and condition waits
  static void RunEndOfFrameStep();  // end-of-frame waits
  static void Reset();            // destroys every routine

 private:
  static RoutineHandle start(Routine routine, std::uint64_t owner, std::string ownerName, bool polled);
};

}  // namespace Engine
