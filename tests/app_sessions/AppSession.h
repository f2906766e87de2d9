#pragma once
// Runs the kiv program as a user starts it, headless, in a home folder and a network namespace
// of its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace KivAppSession {

namespace fs = std::filesystem;

struct Session {
  int exitCode = -1;
  std::string output;
};

// Runs kiv with its own data folder; its standard output and error end up in one file.
inline Session runApp(const fs::path& home, std::vector<std::string> args) {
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
inline std::string errorsIn(const std::string& output) {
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

}  // namespace KivAppSession
