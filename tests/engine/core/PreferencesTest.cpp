/*
 * Checks that preferences and atomic file writes survive bad files, failed writes and leftovers of
 * killed processes, and how default folders are chosen. The fixture points the persistent data
 * path at a folder of its own and drops the in-memory store, so that each of its tests starts with
 * nothing loaded. Preferences are read from disk on the first access after Unload, and the tests
 * use this to tell what was saved from what was merely set. The last test works on the process
 * environment and current folder instead, and puts both back before it checks anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "PlayHarness.h"
#include "TempFolder.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/prefs/Preferences.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs out of each other's folder.
    dir = fs::temp_directory_path() / ("kiv-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The path has to be redirected before the store is next read, and Unload drops any entries
    // that an earlier test left in memory.
    Paths::OverridePersistentData(dir);
    Preferences::Unload();
  }
  void TearDown() override {
    // Unload comes before the override is cleared, so no store read from the temporary folder
    // stays loaded once the path changes back.
    Preferences::Unload();
    Paths::ClearOverrides();
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(PreferencesTest, SavedEntriesReadBackAfterReload) {
  Preferences::SetString("settings", "kUNLDCiGkxo=");
  Preferences::SetString("name", "Ana-Maria ș ț");
  EXPECT_TRUE(Preferences::Save());
  // Without this the getters would answer from memory and show nothing about the file.
  Preferences::Unload();
  EXPECT_EQ(Preferences::GetString("settings"), "kUNLDCiGkxo=");
  EXPECT_EQ(Preferences::GetString("name"), "Ana-Maria ș ț");
  EXPECT_EQ(Preferences::GetString("missing", "fallback"), "fallback");
  // No temporary files are left beside the store.
  int files = 0;
  // The bool adds 0 or 1, so this counts regular files directly in the folder; just the store
  // itself may remain.
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(PreferencesTest, UnsavedChangesAreNotWritten) {
  Preferences::SetString("a", "1");
  Preferences::Save();
  Preferences::SetString("a", "2");
  // Unload drops the unsaved "2" without writing it, so the next read finds the "1" from the file.
  Preferences::Unload();
  EXPECT_EQ(Preferences::GetString("a"), "1");
}

TEST_F(PreferencesTest, DamagedFileGivesEmptyStoreAndIsKeptAside) {
  Testing::LogCapture log;
  const std::string garbage = "{\"a\": \"1\", tr";
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // HasKey triggers the load. The pair for "a" is complete, yet it must not be salvaged from the
  // broken text.
  std::ofstream(Preferences::FilePath()) << garbage;
  EXPECT_FALSE(Preferences::HasKey("a"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "damaged"));
  auto aside = Preferences::FilePath();
  // Path += appends to the file name itself, while / would look for a child of the file.
  aside += ".damaged";
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(*Files::Read(aside), garbage);
  // Saving afterwards writes a good file and leaves the damaged copy alone.
  Preferences::SetString("b", "2");
  EXPECT_TRUE(Preferences::Save());
  EXPECT_EQ(*Files::Read(aside), garbage);
  Preferences::Unload();
  EXPECT_EQ(Preferences::GetString("b"), "2");
}

TEST_F(PreferencesTest, AtomicWriteNeverLeavesAHalfFile) {
  auto path = dir / "data.bin";
  ASSERT_TRUE(Files::WriteAtomic(path, "old"));
  // A write that cannot finish (its folder is not writable) keeps the old content.
  auto locked = dir / "locked";
  fs::create_directories(locked);
  ASSERT_TRUE(Files::WriteAtomic(locked / "f", "v1"));
  // Taking write permission from the folder blocks creating and renaming entries in it, while "f"
  // itself stays writable. Overwriting "f" in place would therefore succeed and fail the check
  // below.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  std::string error;
  bool wrote = Files::WriteAtomic(locked / "f", "v2", &error);
  // Restored before the expectations, so TearDown can delete the folder whatever they report.
  fs::permissions(locked, fs::perms::owner_all);
  if (::geteuid() != 0) {  // root ignores folder permissions
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(*Files::Read(locked / "f"), "v1");
  }
  EXPECT_EQ(*Files::Read(path), "old");
}

// Temporaries left by writes killed half-way are swept before the first write into their folder;
// fresh ones (another writer's) and files that only look alike stay.
TEST_F(PreferencesTest, StaleTemporariesOfKilledWritesAreSwept) {
  auto folder = dir / "kills";
  fs::create_directories(folder);
  // Writes a file and then dates it ten minutes back. The stream must be closed first, as a later
  // flush would make the file look fresh again.
  auto stale = [&](const std::string& name) {
    std::ofstream(folder / name) << "half";
    fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::minutes(10));
  };
  // Gives the suffixes a10000 to a10080, six characters like the other temporary names here.
  for (int i = 0; i < 81; ++i) stale(".settings.sav.kivtmp.a" + std::to_string(10000 + i));
  stale("score.sav");
  stale(".score.sav.Q1w2E3");  // the naming before the mark, beside its file
  stale(".notes.txt.Q1w2E3");  // looks alike, but no such file beside it
  stale("holiday.kivtmp.png");
  std::ofstream(folder / ".other.sav.kivtmp.Z9y8X7") << "being written";
  ASSERT_TRUE(Files::WriteAtomic(folder / "settings.sav", "new"));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  // Directory order is unspecified, so the names are sorted before comparing; those with a leading
  // dot come first.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".notes.txt.Q1w2E3", ".other.sav.kivtmp.Z9y8X7", "holiday.kivtmp.png",
                                            "score.sav", "settings.sav"}));
}

}  // namespace

namespace {

// A relative XDG base directory is ignored (it would land in whatever folder the app started in).
TEST(Paths, RelativeXdgBaseDirectoriesAreIgnored) {
  Engine::Testing::TempFolder home;
  struct Var {
    const char* name;
    std::string saved;
    bool had;
  };
  Var vars[] = {{"HOME", "", false}, {"XDG_DATA_HOME", "", false}, {"XDG_CONFIG_HOME", "", false}};
  for (auto& v : vars) {
    const char* old = std::getenv(v.name);
    v.had = old != nullptr;
    // Copied because the setenv calls below may invalidate the pointer getenv returned.
    if (old) v.saved = old;
  }
  const auto cwd = std::filesystem::current_path();
  // Being inside the temporary home makes a folder created from a relative path visible to the
  // last check.
  std::filesystem::current_path(home.Path());
  ::setenv("HOME", home.Path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  Engine::Paths::ClearOverrides();
  const auto data = Engine::Paths::PersistentData();
  const auto config = Engine::Paths::AppData();
  std::filesystem::current_path(cwd);
  // The flag tells a variable that was unset from one that was set but empty, and the first kind
  // is removed again.
  for (auto& v : vars) v.had ? (void)::setenv(v.name, v.saved.c_str(), 1) : (void)::unsetenv(v.name);
  // PersistentData adds one folder of its own below the base, hence parent_path.
  EXPECT_EQ(data.parent_path(), home.Path() / ".local" / "share");
  EXPECT_EQ(config, home.Path() / ".config");
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "relative")) << "a folder was made relative to the current one";
}

}  // namespace
