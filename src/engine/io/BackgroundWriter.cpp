#include "engine/io/BackgroundWriter.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "engine/events/Jobs.h"
#include "engine/log/Guarded.h"

namespace Engine {
namespace {

struct Lane {
  std::mutex mutex;
  std::condition_variable idle;
  std::deque<std::function<void()>> queue;
  bool draining = false;  // a job is working through the queue
};

// Never destroyed: save files closing during static destruction still wait on it.
Lane& lane() {
  static Lane* l = new Lane;
  return *l;
}

void drain() {
  Lane& l = lane();
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(l.mutex);
      if (l.queue.empty()) {
        l.draining = false;
        l.idle.notify_all();
        return;
      }
      work = std::move(l.queue.front());
    }
    Guarded("IO: background write failed", work);
    std::lock_guard lock(l.mutex);
    l.queue.pop_front();
  }
}

}  // namespace

void BackgroundWriter::Post(std::function<void()> work) {
  Lane& l = lane();
  {
    std::lock_guard lock(l.mutex);
    l.queue.push_back(std::move(work));
    if (l.draining) return;
    l.draining = true;
  }
  // One job at a time works through the queue: that keeps the order.
  Jobs::Run(drain);
}

void BackgroundWriter::Wait() {
  Lane& l = lane();
  std::unique_lock lock(l.mutex);
  l.idle.wait(lock, [&] { return !l.draining && l.queue.empty(); });
}

std::size_t BackgroundWriter::Pending() {
  Lane& l = lane();
  std::lock_guard lock(l.mutex);
  return l.queue.size();
}

}  // namespace Engine
