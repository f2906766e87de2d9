#include "AppSession.h"

namespace {

using namespace KivAppSession;
namespace fs = std::filesystem;

struct DirectStart {
  const char* scene;
  double seconds;
};
class StartedByName : public TempHome, public ::testing::WithParamInterface<DirectStart> {};

// Each scene the README starts by name opens as it does when reached through the app: the
// settings are the app's own file, and no error or exception is logged on the way.
TEST_P(StartedByName, OpensAsWhenReachedThroughTheApp) {
  const DirectStart d = GetParam();
  Session s = runApp(home, {"--headless", "--scene", d.scene, "--seconds", std::to_string(d.seconds)});
  EXPECT_EQ(s.exitCode, 0) << s.output;
  EXPECT_EQ(errorsIn(s.output), "");
  for (const fs::path& f : savedFiles()) EXPECT_NE(f.string(), "UNDEFINED.sav") << "a settings file without the product's name";
}

INSTANTIATE_TEST_SUITE_P(ReadmeScenes, StartedByName,
                         ::testing::Values(DirectStart{"Interface", 2}, DirectStart{"Intro", 1},
                                           DirectStart{"Interface_Capitol", 2}, DirectStart{"cap1game1", 2},
                                           DirectStart{"cap1game2", 2}, DirectStart{"cap1game4", 2},
                                           DirectStart{"cap1game7", 2}, DirectStart{"cap1game8", 2},
                                           DirectStart{"RenderDemo", 1},
                                           // the stand-alone film, then the menu it returns to
                                           DirectStart{"VideoPlayer", 25}),
                         [](const auto& param) { return std::string(param.param.scene); });

TEST_F(TempHome, AnUnknownSceneIsRefused) {
  Session s = runApp(home, {"--headless", "--scene", "NoSuchScene", "--seconds", "1"});
  EXPECT_NE(s.exitCode, 0);
  EXPECT_NE(s.output.find("NoSuchScene"), std::string::npos) << s.output;
}

}  // namespace

namespace {

// Files the run left in the home folder, its output aside.
std::vector<fs::path> leftIn(const fs::path& home) {
  std::vector<fs::path> found;
  for (const auto& e : fs::recursive_directory_iterator(home))
    if (e.is_regular_file() && e.path().filename() != "output.txt") found.push_back(e.path());
  return found;
}

// The install the random player kept after a finding, as its last words name it.
fs::path keptInstall(const std::string& output) {
  const std::string marker = "The random player's install (log, saved state): ";
  const auto at = output.find(marker);
  if (at == std::string::npos) return {};
  const auto end = output.find('\n', at);
  return output.substr(at + marker.size(), end - at - marker.size());
}

// The random player, briefly: it plays a fresh install from the first scene, ends clean, reports
// what it saw and leaves nothing in the user's folders.
TEST_F(TempHome, TheRandomPlayerEndsCleanWithItsReport) {
  Session s = runApp(home, {"--monkey", "30", "--seed", "7", "--frame-limit", "1000"});
  EXPECT_EQ(s.exitCode, 0) << s.output;
  for (const char* line : {"Monkey: 30 s of game time, seed 7", "scenes visited", "  Interface ", "peak resident memory",
                           "slowest frame", "result: clean"})
    EXPECT_NE(s.output.find(line), std::string::npos) << line << "\n" << s.output;
  EXPECT_EQ(leftIn(home), std::vector<fs::path>{});
  EXPECT_EQ(keptInstall(s.output), fs::path());
}

// A finding ends the run with a non-zero exit and names the scene, the seed and the last inputs.
TEST_F(TempHome, AFindingEndsTheRunWithTheSceneSeedAndInputs) {
  // A frame limit no frame can meet makes the first measured frame a finding.
  Session s = runApp(home, {"--monkey", "30", "--seed", "5", "--frame-limit", "0.001"});
  EXPECT_EQ(s.exitCode, 1) << s.output;
  for (const char* line : {"result: FOUND a frame took", "seed 5", "last inputs:"})
    EXPECT_NE(s.output.find(line), std::string::npos) << line << "\n" << s.output;
  // Its install is kept for the log and the saved state, out of the user's folders.
  const fs::path kept = keptInstall(s.output);
  ASSERT_FALSE(kept.empty()) << s.output;
  EXPECT_TRUE(fs::exists(kept / "data")) << kept;
  EXPECT_EQ(leftIn(home), std::vector<fs::path>{});
  std::error_code ec;
  fs::remove_all(kept, ec);
}

}  // namespace
