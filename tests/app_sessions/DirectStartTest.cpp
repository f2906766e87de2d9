#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Session {
  int exitCode = -1;
  std::string output;
};

// Runs kiv with its own data folder; its standard output and error end up in one file.
Session runApp(const fs::path& home, std::vector<std::string> args) {
  const fs::path log = home / "output.txt";
  std::vector<std::string> env = {"XDG_DATA_HOME=" + (home / "data").string(), "HOME=" + home.string(),
                                  "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                  "SDL_RENDER_DRIVER=software"};
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("PATH=", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0 || v.rfind("LSAN_OPTIONS=", 0) == 0 ||
        v.rfind("UBSAN_OPTIONS=", 0) == 0 || v.rfind("GALLIUM_DRIVER=", 0) == 0)
      env.push_back(v);
  }
  // In a network namespace of its own: the start-up connectivity probes fail at once and never
  // leave the machine.
  args.insert(args.begin(), {"/usr/bin/unshare", "--net", KIV_APP_PROGRAM});
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  Session s;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) s.exitCode = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  s.output = text.str();
  return s;
}

// Error lines other than those of the connectivity probes, which find no network here.
std::string errorsIn(const std::string& output) {
  std::istringstream lines(output);
  std::string line, errors;
  while (std::getline(lines, line))
    if ((line.find("[ERROR]") != std::string::npos || line.find("[EXCEPTION]") != std::string::npos) &&
        line.find("[ERROR] Test for ") == std::string::npos)
      errors += line + "\n";
  return errors;
}

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kiv-session-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    home = tmpl;
    if (runApp(home, {"--help"}).exitCode != 0)
      GTEST_SKIP() << "no network namespace can be made here (unshare --net needs root)";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(home, ec);
  }
  std::vector<fs::path> savedFiles() const {
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(home / "data", ec); it != fs::recursive_directory_iterator(); ++it)
      if (it->path().extension() == ".sav") found.push_back(it->path().filename());
    return found;
  }
  fs::path home;
};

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
