#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Engine {

// Background work, the one way: Run hands work to a small pool of threads and its completion back
// to the main thread (through the main-thread queue, at the start of a later frame). The pool grows
// on demand up to a cap, so a blocking job (a network probe) does not hold up the others.
// Reset and exit first run the cancel hooks (modules with blocking work end it early), then wait
// for every job under way; completions of jobs from before a reset are dropped.
class Jobs {
 public:
  static void Run(std::function<void()> work, std::function<void()> done = nullptr);

  // Work with a result: done receives it on the main thread.
  template <typename R>
  static void Run(std::function<R()> work, std::function<void(R)> done) {
    auto result = std::make_shared<std::optional<R>>();
    Run([result, work = std::move(work)] { result->emplace(work()); },
        [result, done = std::move(done)] {
          if (done && *result) done(std::move(**result));
        });
  }

  // Jobs queued or running (completions waiting for the main thread not counted).
  static std::size_t Pending();
  // Blocks until no job is queued or running.
  static void Wait();
  // Main thread: waits for every job, then runs the completions waiting in the main-thread queue.
  static void Finish();
  // Called before reset and exit wait for the jobs under way.
  static void AddCancelHook(std::function<void()> fn);
  // Cancels, waits and drops completions not yet delivered (the loop's reset).
  static void Reset();
  // Cancels and joins the pool's threads (exit); Run afterwards does the work at once on the caller.
  static void Shutdown();
  // Off: Run does the work and its completion at once on the caller (tests that want one thread).
  static void SetThreaded(bool on);
};

}  // namespace Engine
