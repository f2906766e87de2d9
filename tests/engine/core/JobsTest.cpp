/*
 * Exercises handing work to other threads and getting the results back. A job's work runs on a
 * worker, and its completion waits in the main thread's queue until that queue is run. Wait covers
 * the work only, while Finish also runs the completions. Most jobs here capture locals by
 * reference, so each test has to wait for its jobs before it returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/events/Jobs.h"
#include "engine/events/MainThreadQueue.h"
#include "engine/io/BackgroundWriter.h"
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
  // A bounded poll: if the second job is stuck behind the first, the test fails after 10 s instead
  // of hanging, and the blocked job is still released below.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!secondRan && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(secondRan) << "the second job did not run within 10 s beside a blocked one";
  {
    // Changed under the mutex so that the job cannot check the flag, miss the notification and
    // then sleep on.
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
        // Long enough that the job is normally still unfinished when the reset is called.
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
  // No RunPending is needed, as Finish delivers the completion itself, also for work that threw.
  Jobs::Finish();
  EXPECT_TRUE(done);
}

// The background writer keeps the order of what it is handed, whatever the pool does meanwhile,
// and a throwing piece does not stop the ones after it.
TEST(Jobs, TheBackgroundWriterRunsItsPiecesInOrderOffTheMainThread) {
  const auto main = std::this_thread::get_id();
  std::mutex m;
  std::vector<int> order;
  std::atomic<int> onMain{0};
  for (int i = 0; i < 500; ++i) {
    // Ten short sleeps keep the pool busy among the 500 pieces, so any dependence of the writer on
    // it could show.
    if (i % 50 == 0) Jobs::Run([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    // `i` is copied because the piece may run after the loop has moved on.
    Engine::BackgroundWriter::Post([&, i, main] {
      if (std::this_thread::get_id() == main) ++onMain;
      if (i == 250) throw std::runtime_error("disk on fire");
      std::lock_guard lock(m);
      order.push_back(i);
    });
  }
  Engine::BackgroundWriter::Wait();
  EXPECT_EQ(Engine::BackgroundWriter::Pending(), 0u);
  // Piece 250 throws before it is recorded, so 499 of 500 remain and 251 follows 249.
  ASSERT_EQ(order.size(), 499u);
  for (std::size_t k = 1; k < order.size(); ++k) ASSERT_LT(order[k - 1], order[k]) << k;
  EXPECT_EQ(onMain.load(), 0);
  Jobs::Wait();
}

}  // namespace
