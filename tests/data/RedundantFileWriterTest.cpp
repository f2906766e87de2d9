/*
 * Checks a shared writer that tries each write at once, tries again on later frames when that
 * fails, and finally gives up with an error. Failed writes wait in a list inside the single
 * instance, and the retries happen while the harness runs frames. A folder with content placed at
 * the target path makes the writes fail.
 */
#include "PlayHarness.h"
#include "SaveFileFixture.h"
#include "data/DataNode.h"
#include "data/RedundantFileWriter.h"

using namespace KivUtils::Data;
using Engine::LogLevel;
namespace fs = std::filesystem;

class RedundantFileWriterTest : public SaveFileTest {
 protected:
  // As a member of the derived fixture it is built after the folders and the log, and destroyed
  // before them.
  Engine::Testing::PlayHarness harness;
};

TEST_F(RedundantFileWriterTest, WritesAndProvesTheWrite) {
  auto path = folders.Data() / "out.json";
  auto& writer = RedundantFileWriter::getInstance();
  EXPECT_EQ(writer.Object().Name(), "REDUNDANT_FILE_WRITER");
  writer.WriteFile(path.string(), R"({"a":"1"})", true, true);
  // Read before any frame has run, so the first attempt must have happened inside WriteFile.
  EXPECT_EQ(crypto.Decrypt(*Engine::Files::Read(path)), R"({"a":"1"})");
  harness.RunFrames(3);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
  EXPECT_TRUE(writer.writes.empty());
}

TEST_F(RedundantFileWriterTest, RetriesOnLaterFramesThenGivesUp) {
  auto path = folders.Data() / "blocked";
  fs::create_directories(path / "inside");  // a folder in the way: every attempt fails
  RedundantFileWriter::getInstance().WriteFile(path.string(), "text");
  harness.RunFrames(10);
  auto warnings = log.Lines(LogLevel::Warning);
  // Ten frames are more than the writer needs: retry counts 0 to 3 are warned about, then comes
  // the error.
  ASSERT_EQ(warnings.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(warnings[static_cast<std::size_t>(i)], "Write to: " + path.string() +
                                                         " failed temporaraly, will retry next frame.(retry count: " +
                                                         std::to_string(i) + ")");
  EXPECT_TRUE(log.Has(LogLevel::Error, "Write to: " + path.string() + " failed permenantly!"));
}

TEST_F(RedundantFileWriterTest, NewWriteReplacesPendingRetries) {
  auto path = folders.Data() / "later";
  fs::create_directories(path / "inside");
  auto& writer = RedundantFileWriter::getInstance();
  writer.WriteFile(path.string(), "old");
  EXPECT_EQ(writer.writes.size(), 1u);
  // With the way clear, a leftover retry of "old" would now succeed and overwrite "new"; the five
  // frames below give it the chance.
  fs::remove_all(path);
  writer.WriteFile(path.string(), "new");
  EXPECT_TRUE(writer.writes.empty());
  harness.RunFrames(5);
  EXPECT_EQ(*Engine::Files::Read(path), "new");
  EXPECT_EQ(log.Count("failed temporaraly"), 1u);
}

TEST_F(RedundantFileWriterTest, ParsesWhenAsked) {
  auto path = folders.Data() / "bad.json";
  auto& writer = RedundantFileWriter::getInstance();
  // With the third argument set, text that is no document counts as a failed write on every
  // attempt.
  writer.WriteFile(path.string(), "{not json", true);
  harness.RunFrames(8);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Write to: " + path.string() + " failed permenantly!"));
  log.Clear();
  writer.WriteFile(path.string(), "{not json");  // unchecked: fine
  harness.RunFrames(2);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}
