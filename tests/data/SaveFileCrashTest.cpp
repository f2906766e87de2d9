// A process killed in the middle of a flush leaves a readable copy every time.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "SaveFileFixture.h"
#include "data/SaveFile.h"
#include "data/io/AndroidSaveFileIO.h"
#include "data/io/FallbackSaveFileIO.h"

using namespace KivUtils::Data;

TEST_F(SaveFileTest, KillDuringFlushLeavesReadableCopies) {
  { SaveFile("folder", "s")["n"] = 0; }
  // The fixed seed gives the same sequence of delays in each run.
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Flush as fast as possible with growing documents until killed.
      Engine::Log::SetConsoleEcho(false);
      // Opened after the fork, so the child works on its own document. The loop below has no exit:
      // only the signal ends the child, and none of the fixture's cleanup runs in it.
      SaveFile f("folder", "s");
      for (int i = 0;; ++i) {
        f["n"] = i;
        // Fifty keys are reused with changing lengths: i = 57 puts 57 characters in pad7, i = 107
        // replaces them with 107.
        f["pad" + std::to_string(i % 50)] = std::string(static_cast<std::size_t>(i % 200), 'x');
        f.Flush();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(500, 30000)(rng)));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing writes while the copies are read.
    waitpid(child, &status, 0);

    // Drops what the parent holds in memory, so the preferences copy is read from disk.
    Engine::Preferences::Unload();
    IO::AndroidSaveFileIO file;
    IO::FallbackSaveFileIO prefs;
    EXPECT_NO_THROW(DataNode::Parse(file.ReadFile("folder", "s", true))) << "round " << round;
    EXPECT_NO_THROW(DataNode::Parse(prefs.ReadFile("folder", "s", true))) << "round " << round;
    SaveFile after("folder", "s");
    EXPECT_FALSE(after.IsNewSaveFile()) << "round " << round;
  }
}
