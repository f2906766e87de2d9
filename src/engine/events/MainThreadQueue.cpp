/*
 * Keeps one mutex-guarded list of tasks that other threads fill and the frame loop empties in
 * batches, running each task through Guarded.
 */
#include "engine/events/MainThreadQueue.h"

#include <exception>
#include <mutex>
#include <vector>

#include "engine/log/Guarded.h"

namespace Engine {
namespace {
std::mutex& mtx() {
  static std::mutex m;
  return m;
}
std::vector<std::function<void()>>& queue() {
  static std::vector<std::function<void()>> q;
  return q;
}
}  // namespace

void MainThreadQueue::Post(std::function<void()> fn) {
  std::lock_guard lock(mtx());
  queue().push_back(std::move(fn));
}

void MainThreadQueue::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mtx());
    // The swap empties the queue under the lock and the tasks run outside it, so a task may Post
    // without deadlock; what it posts waits for the next RunPending.
    batch.swap(queue());
  }
  for (auto& fn : batch) {
    if (fn) Guarded("EVENTS: main-thread task failed", fn);  // one failing task does not drop the rest
  }
}

std::size_t MainThreadQueue::PendingCount() {
  std::lock_guard lock(mtx());
  return queue().size();
}

void MainThreadQueue::Clear() {
  std::lock_guard lock(mtx());
  queue().clear();
}

}  // namespace Engine
