#pragma once
#include <cstddef>
#include <functional>

namespace Engine {

// One ordered lane of background writes on the job pool: work handed over runs on another thread,
// one piece after another in the order given, so a later save never lands before an earlier one.
// The main thread only queues. Reset and exit wait for the lane like for every job (the lane's
// work is a job), so whatever was handed over before exit reaches the disk.
class BackgroundWriter {
 public:
  static void Post(std::function<void()> work);
  // Blocks until everything handed over so far is done (a reader that must see the latest).
  static void Wait();
  // Pieces queued or under way.
  static std::size_t Pending();
};

}  // namespace Engine
