/*
 * Runs the temporary-file helpers and the Base64 key store against real files in the fixture's
 * temporary folder. Free space comes from a replaceable source function, so a nearly full device
 * can be played without filling one; that source is static state and has to be cleared after each
 * test. Expected paths are built with the fixture's helper, because a recycled name is part of the
 * contract. Extraction of a packed asset runs as a task, so the harness has to be driven until the
 * task is done before its result is read.
 */
#include <fstream>
#include <sstream>

#include "PlayHarness.h"
#include "SaveFileFixture.h"
#include "data/AndroidSecondaryStorage.h"
#include "data/IOUtility.h"
#include "engine/crypto/Base64.h"
#include "engine/io/Paths.h"

using namespace KivUtils::Data;
using Engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// A stream that cannot seek, like a network download.
class OneWayBuffer : public std::stringbuf {
 public:
  using std::stringbuf::stringbuf;

 protected:
  // Position -1 is how a stream buffer reports a failed seek. Both overrides are needed: tellg and
  // relative seeks come through seekoff, absolute ones through seekpos.
  pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return pos_type(off_type(-1)); }
  pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(off_type(-1)); }
};

}  // namespace

class FileUtilitiesTest : public SaveFileTest {
 protected:
  void TearDown() override {
    // An empty function brings back the real query. The source is static, so without this a faked
    // 50 bytes would carry over into the next test.
    IOUtility::SetSpaceSourceForTests({});
    SaveFileTest::TearDown();
  }
  std::string Temp(const std::string& name) const { return (folders.Data() / name).string(); }
};

TEST_F(FileUtilitiesTest, TempFileNamesAreRecycled) {
  EXPECT_EQ(IOUtility::GetTempFolder(), folders.Data().string() + "/");
  // The unnamed stream is destroyed at the end of the statement, which closes the file before the
  // next line looks at it.
  std::ofstream(Temp("kiv_tmp.mp4")) << "old";
  // Leading dots of the extension are dropped, so "..mp4" and "mp4" lead to the same name. The old
  // file is deleted and a name is handed back; no new file is created yet.
  EXPECT_EQ(IOUtility::GetTempFile("..mp4"), Temp("kiv_tmp.mp4"));
  EXPECT_FALSE(fs::exists(Temp("kiv_tmp.mp4")));
  // One that cannot be deleted (here: a folder with content) is stepped over.
  fs::create_directories(Temp("kiv_tmp.mp4") + "/x");
  // The folder's content makes its removal fail, so the name gets a counter, starting with "0+"
  // before the extension.
  EXPECT_EQ(IOUtility::GetTempFile("mp4"), Temp("kiv_tmp0+.mp4"));
  EXPECT_EQ(log.Count("Could not delete old temp...."), 1u);
  // An extension with path separators would lead out of the temp folder, so no name is given.
  EXPECT_EQ(IOUtility::GetTempFile("../../x"), std::nullopt);
}

TEST_F(FileUtilitiesTest, CopiesCheckTheFreeSpace) {
  std::vector<std::uint8_t> data(100, 7);
  // 100 bytes are to be written while 50 are reported free, so the copy has to be refused.
  IOUtility::SetSpaceSourceForTests([](const std::string&) { return std::optional<std::int64_t>(50); });
  try {
    IOUtility::WriteToTempFile(data);
    // FAIL returns from the test, so a call that does not throw cannot slip through to the later
    // checks.
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Not enough space on device!");
  }
  // A one-way stream of unknown length is copied without the check.
  OneWayBuffer buffer(std::string(100, 'a'));
  std::istream oneWay(&buffer);
  // The source still reports 50 free bytes here, so copying 100 shows that the check was skipped.
  auto path = IOUtility::WriteToTempFile(&oneWay, 0, "bin");
  EXPECT_EQ(fs::file_size(path), 100u);

  // No value means the free space is unknown. It then counts as the largest 64-bit number, so the
  // check cannot refuse a copy.
  IOUtility::SetSpaceSourceForTests([](const std::string&) { return std::optional<std::int64_t>(); });
  EXPECT_EQ(IOUtility::GetAvailableSpace(), std::numeric_limits<std::int64_t>::max());
  path = IOUtility::WriteToTempFile(data);
  // Without an extension argument the file is named as mp4.
  EXPECT_EQ(path, Temp("kiv_tmp.mp4"));
  EXPECT_EQ(fs::file_size(path), 100u);
  EXPECT_THROW(IOUtility::WriteToTempFile(nullptr), std::invalid_argument);

  IOUtility::SetSpaceSourceForTests({});
  EXPECT_GT(IOUtility::GetAvailableSpace(folders.Data().string()), 0);
}

TEST_F(FileUtilitiesTest, CopiesLargeStreamsInBlocks) {
  // Three full blocks and 17 bytes more, so the last read is a short one.
  std::string big(3 * IOUtility::CopyBufferSize + 17, '\0');
  // 31 is odd, so the low byte runs through 256 values before it repeats; a shift by the 5 skipped
  // bytes would show in the comparison.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  std::istringstream in(big);
  in.seekg(5);  // rewound: the whole stream is copied
  auto path = IOUtility::WriteToTempFile(&in, 0, "dat");
  EXPECT_EQ(*Engine::Files::Read(path), big);
}

TEST_F(FileUtilitiesTest, ExtractsPackedAssetsAndCleansUpOnFailure) {
  Engine::Testing::PlayHarness harness;
  Engine::Paths::OverrideAssets(folders.Root() / "assets");
  fs::create_directories(folders.Root() / "assets/videos");
  std::ofstream(folders.Root() / "assets/videos/c1.mp4") << "movie";
  auto task = IOUtility::GetRawFileFromReadOnlyAsset("videos/c1.mp4");
  // The result may be read only after the task is done, and the ASSERT stops the test if that
  // never happens.
  ASSERT_TRUE(harness.AwaitWork([&] { return task->IsDone(); }, "the copy of videos/c1.mp4"));
  ASSERT_TRUE(task->Result().Success);
  EXPECT_EQ(task->Result().FileName, Temp("kiv_tmp.mp4"));
  EXPECT_EQ(*Engine::Files::Read(Temp("kiv_tmp.mp4")), "movie");
  EXPECT_TRUE(harness.Log().Has(LogLevel::Info, "Extracted videos/c1.mp4 to " + Temp("kiv_tmp.mp4")));

  // Another number and another extension, yet still a temporary name: the failed copy below has to
  // remove it too, while keep.mp4 has to stay.
  std::ofstream(Temp("kiv_tmp3+.ogg")) << "older";
  std::ofstream(Temp("keep.mp4")) << "not temporary";
  auto missing = IOUtility::GetRawFileFromReadOnlyAsset("videos/none.mp4");
  ASSERT_TRUE(harness.AwaitWork([&] { return missing->IsDone(); }, "the failed copy of videos/none.mp4"));
  EXPECT_FALSE(missing->Result().Success);
  EXPECT_FALSE(missing->Result().FileName);
  EXPECT_FALSE(fs::exists(Temp("kiv_tmp.mp4")));
  EXPECT_FALSE(fs::exists(Temp("kiv_tmp3+.ogg")));
  EXPECT_TRUE(fs::exists(Temp("keep.mp4")));

  // A path leaving the assets folder is refused at once: the task is already done when returned,
  // without running the harness.
  auto outside = IOUtility::GetRawFileFromReadOnlyAsset("../data/keep.mp4");
  EXPECT_TRUE(outside->IsDone());
  EXPECT_FALSE(outside->Result().Success);
}

TEST_F(FileUtilitiesTest, CleanTempFilesOnlyWhenAllowed) {
  std::ofstream(Temp("kiv_tmp.mp4")) << "x";
  // With false nothing is deleted, and that still counts as success.
  EXPECT_TRUE(IOUtility::CleanTempFiles(false));
  EXPECT_TRUE(fs::exists(Temp("kiv_tmp.mp4")));
  EXPECT_TRUE(IOUtility::CleanTempFiles());
  EXPECT_FALSE(fs::exists(Temp("kiv_tmp.mp4")));
}

TEST_F(FileUtilitiesTest, SecondaryStorageKeepsBase64Files) {
  AndroidSecondaryStorage::SetKey(" my key ", "x");
  // The name is trimmed and its inner space becomes an underscore, so " my key " and "my key"
  // reach the same file.
  EXPECT_EQ(*Engine::Files::Read(folders.Data() / "my_key"), Engine::Base64::Encode("x"));
  EXPECT_EQ(AndroidSecondaryStorage::GetKey("my key", "default"), "x");
  EXPECT_TRUE(AndroidSecondaryStorage::Exists("my key"));
  EXPECT_EQ(AndroidSecondaryStorage::GetKey("other", "default"), "default");
  // Each pair holds the name as given and as quoted in the message. SetKey quotes the trimmed
  // name, so two spaces are reported as an empty one.
  const std::pair<std::string, std::string> bad[] = {{"my.key", "my.key"}, {"../up", "../up"}, {"  ", ""}};
  for (const auto& [name, quoted] : bad) {
    try {
      AndroidSecondaryStorage::SetKey(name, "v");
      FAIL() << name;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()),
                "The key name '" + quoted + "' contains non-alphanumeric characters. It must only contain A-Z, a-z, 0-9.");
    }
  }
  try {
    AndroidSecondaryStorage::Exists(" a.b ");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("' a.b '"), std::string::npos) << "quotes the name as given";
  }
  std::ofstream(folders.Data() / "broken") << "***";
  // A file that exists but cannot be decoded gives the default, like an absent one, and leaves a
  // log line.
  EXPECT_EQ(AndroidSecondaryStorage::GetKey("broken", "d"), "d");
  EXPECT_TRUE(log.Contains("Failed to decode Base64 content from " + (folders.Data() / "broken").string() + ": "));
}
