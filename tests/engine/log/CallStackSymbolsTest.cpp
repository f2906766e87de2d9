/*
 * Captures call stacks through an exported helper that is kept out of line, so the innermost frame
 * has a known name. One test checks how the frames are named and which are left out, the other how
 * a skip count shortens the list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log/CallStack.h"

namespace {

bool hasFrame(const std::vector<std::string>& frames, const std::string& part) {
  return std::any_of(frames.begin(), frames.end(), [&](const std::string& f) { return f.find(part) != std::string::npos; });
}

}  // namespace

// Exported, so the dynamic symbol table names it.
[[gnu::noinline]] std::vector<std::string> CaptureFromNamedCaller(int skip) { return Engine::CallStack::Capture(skip); }

TEST(CallStackSymbols, NamesTheCallersAndLeavesOutTheCapture) {
  auto frames = CaptureFromNamedCaller(0);
  ASSERT_FALSE(frames.empty());
  // Searching backwards from position 0 can match only at the start, so this is a starts-with
  // test.
  EXPECT_EQ(frames.front().rfind("at CaptureFromNamedCaller", 0), 0u) << frames.front();
  EXPECT_TRUE(hasFrame(frames, "CallStackSymbols_NamesTheCallersAndLeavesOutTheCapture_Test::TestBody()"));
  EXPECT_FALSE(hasFrame(frames, "CallStack::")) << frames.front();
  for (const auto& f : frames) EXPECT_EQ(f.rfind("at ", 0), 0u) << f;
}

TEST(CallStackSymbols, SkipDropsFramesFromTheInside) {
  auto all = CaptureFromNamedCaller(0), fewer = CaptureFromNamedCaller(1);
  ASSERT_EQ(fewer.size() + 1, all.size());
  // all[0] is the helper itself, so skipping one frame makes the test body the first entry.
  EXPECT_EQ(fewer.front(), all[1]);
  EXPECT_TRUE(CaptureFromNamedCaller(1000).empty());
}
