/*
 * Checks which thread MainThreadTracker takes for the main one, before and after components are
 * added, and what it logs when they conflict.
 */
#include <thread>

#include "LoggingFixture.h"
#include "PlayHarness.h"
#include "engine/core/World.h"
#include "logging/MainThreadTracker.h"

using KivUtils::Common::Logging::MainThreadTracker;
using Engine::LogLevel;

TEST_F(LoggingTest, MainThreadTrackerRecordsTheFirstThread) {
  Engine::Testing::PlayHarness harness;
  MainThreadTracker::MainThread.reset();
  EXPECT_TRUE(MainThreadTracker::IsMainThread());
  EXPECT_EQ(harness.Log().CountLevel(LogLevel::Warning), 1u) << "asked before any tracker was added";

  Engine::World::Create("A")->Add<MainThreadTracker>();
  EXPECT_TRUE(MainThreadTracker::IsMainThread());
  bool onWorker = true;
  std::thread([&] { onWorker = MainThreadTracker::IsMainThread(); }).join();
  EXPECT_FALSE(onWorker);

  harness.Log().Clear();
  Engine::World::Create("B")->Add<MainThreadTracker>();
  EXPECT_EQ(harness.Log().CountLevel(LogLevel::Info), 1u) << "a second tracker is harmless";
  // A default std::thread::id stands for no thread, so the tracker added next finds a stored id
  // that differs from its own.
  std::thread([] { MainThreadTracker::MainThread = std::thread::id(); }).join();
  Engine::World::Create("C")->Add<MainThreadTracker>();
  EXPECT_EQ(harness.Log().CountLevel(LogLevel::Error), 1u) << "created on another thread than the first";
  // Static state: the false id must not reach later tests.
  MainThreadTracker::MainThread.reset();
}
