#pragma once
#include <functional>

namespace Engine {

// Work handed from other threads to the frame loop: Post from any thread, run on the main
// thread once per frame, in posting order.
class MainThreadQueue {
 public:
  static void Post(std::function<void()> fn);
  static void RunPending();  // main loop only
  static std::size_t PendingCount();
  static void Clear();
};

}  // namespace Engine
