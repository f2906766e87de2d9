#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/events/Jobs.h"
#include "engine/events/MainThreadQueue.h"
#include "engine/scene/Loop.h"

using Engine::Jobs;

namespace {

TEST(Jobs, WorkRunsOffTheMainThreadAndItsResultComesBackOnIt) {
  const auto main = std::this_thread::get_id();
  std::thread::id worker, completion;
  int got = 0;
  Jobs::Run<int>(
      [&] {
        worker = std::this_thread::get_id();
        return 42;
      },
      [&](int v) {
        completion = std::this_thread::get_id();
        got = v;
      });
  Jobs::Wait();
  EXPECT_EQ(got, 0) << "the result waits for the main thread's queue";
  Engine::MainThreadQueue::RunPending();
  EXPECT_EQ(got, 42);
  EXPECT_NE(worker, main);
  EXPECT_EQ(completion, main);
}

TEST(Jobs, ABlockedJobDoesNotHoldUpTheOthers) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<bool> secondRan{false};
  Jobs::Run([&] {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return release; });
  });
  Jobs::Run([&] { secondRan = true; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!secondRan && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(secondRan) << "the second job did not run within 10 s beside a blocked one";
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  Jobs::Finish();
  EXPECT_EQ(Jobs::Pending(), 0u);
}

TEST(Jobs, ResetWaitsForWorkUnderWayAndDropsItsCompletion) {
  std::atomic<bool> finished{false};
  bool reported = false;
  Jobs::Run(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
      },
      [&] { reported = true; });
  Engine::Loop::ResetState();
  EXPECT_TRUE(finished) << "reset returned while a job was still running";
  Engine::MainThreadQueue::RunPending();
  EXPECT_FALSE(reported) << "a completion from before the reset reached the new state";
}

TEST(Jobs, AJobThatThrowsStillCompletes) {
  bool done = false;
  Jobs::Run([] { throw std::runtime_error("disk gone"); }, [&] { done = true; });
  Jobs::Finish();
  EXPECT_TRUE(done);
}

}  // namespace
