#include <map>
#include <regex>

#include "AppSession.h"

namespace {

using namespace KivAppSession;
namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeAll(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The bytes of every file the app keeps in the home folder.
std::map<std::string, std::string> keptFiles(const fs::path& home) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(home / "data", ec); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) files[it->path().string()] = readAll(it->path());
  return files;
}

// From the menu into the first game (its introduction plays first), then a few answers.
constexpr const char* kMenuIntoAGame = R"({"events": [
  {"at": 1.0, "tapN": [0.135, 0.72]},
  {"at": 12.0, "tapN": [0.3229, 0.125]},
  {"at": 12.4, "tapN": [0.5000, 0.125]},
  {"at": 12.8, "tapN": [0.6771, 0.125]},
  {"at": 13.2, "tapN": [0.3229, 0.125]},
  {"at": 13.6, "tapN": [0.5000, 0.125]}
]})";

// A session is recorded as it is played (a script stands in for the child's fingers) and its
// replay, which has neither the script nor the seed, reaches the same scene and the same picture.
TEST_F(TempHome, ARecordedSessionReplaysToTheSameSceneAndPicture) {
  // A first run leaves saved files: the recorded session starts from them.
  ASSERT_EQ(runApp(home, {"--headless", "--scene", "Interface", "--seconds", "1"}).exitCode, 0);
  writeAll(home / "play.json", kMenuIntoAGame);
  const fs::path file = home / "bug.session";
  Session recorded = runApp(home, {"--headless", "--scene", "Interface", "--script", (home / "play.json").string(), "--seconds",
                                   "15", "--record", file.string(), "--screenshot", (home / "recorded").string()});
  ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
  const std::string text = readAll(file);
  EXPECT_NE(text.find("\"state\":[[\""), std::string::npos) << "the saved files are in the header";
  EXPECT_NE(text.find(",\"scene\",\"cap1game1\"]\n"), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(\{"end":\{"frame":\d+,"scene":"cap1game1"\}\}\n$)"))) << text;

  const auto before = keptFiles(home);
  Session replayed = runApp(home, {"--replay", file.string(), "--screenshot", (home / "replayed").string()});
  EXPECT_EQ(replayed.exitCode, 0) << replayed.output;
  EXPECT_NE(replayed.output.find("ended in scene \"cap1game1\"\n"), std::string::npos) << replayed.output;
  EXPECT_NE(replayed.output.find("result: same"), std::string::npos) << replayed.output;
  const std::string picture = readAll(home / "recorded" / "last.png");
  ASSERT_FALSE(picture.empty());
  EXPECT_TRUE(picture == readAll(home / "replayed" / "last.png")) << "the last pictures differ";
  EXPECT_TRUE(before == keptFiles(home)) << "the replay changed the machine's saved files";
}

struct Changed {
  const char* name;
  std::function<std::string(std::string)> change;
  int exitCode;
  const char* report;
};

class ChangedRecording : public TempHome, public ::testing::WithParamInterface<Changed> {};

// A recording whose lines no longer match what the app does ends with the first difference.
TEST_P(ChangedRecording, ReportsHowTheReplayWentAnotherWay) {
  writeAll(home / "play.json", R"({"events": [{"at": 1.0, "tapN": [0.135, 0.72]}]})");
  const fs::path file = home / "short.session";
  ASSERT_EQ(runApp(home, {"--headless", "--scene", "Interface", "--script", (home / "play.json").string(), "--seconds", "3",
                          "--record", file.string()})
                .exitCode,
            0);
  const std::string text = readAll(file);
  ASSERT_NE(text.find(",\"scene\",\"Intro\"]"), std::string::npos) << text;
  writeAll(file, GetParam().change(text));
  Session s = runApp(home, {"--replay", file.string()});
  EXPECT_EQ(s.exitCode, GetParam().exitCode) << s.output;
  EXPECT_NE(s.output.find(GetParam().report), std::string::npos) << s.output;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChangedRecording,
    ::testing::Values(
        Changed{"EndsInAnotherScene",
                [](std::string lines) { return std::regex_replace(lines, std::regex(R"("scene":"Intro"\}\})"), R"("scene":"Interface"}})"); },
                3, "result: DIFFERENT: the replay ended in \"Intro\"; the recording ended in \"Interface\""},
        Changed{"WithoutTheTapIntoTheGame",
                [](std::string lines) { return std::regex_replace(lines, std::regex(R"re(\[\d+,"(down|up)",[^\n]*\n)re"), ""); }, 3,
                "\"; the replay stayed in \"Interface\""},
        // Cut short, as by a crash: played to a second past its last line.
        Changed{"WithoutItsEnd", [](std::string lines) { return std::regex_replace(lines, std::regex(R"(\{"end".*\n$)"), ""); }, 0,
                "recorded: no end line (the app stopped during the recording)"}),
    [](const ::testing::TestParamInfo<Changed>& p) { return std::string(p.param.name); });

// What cannot be replayed is refused with a sentence and exit code 2, before a window opens.
TEST_F(TempHome, AFileThatCannotBeReplayedIsRefused) {
  writeAll(home / "garbage.session", std::string("\x7f" "ELF\0\0\xff\xfe", 9));
  writeAll(home / "newer.session", "{\"kiv-session\": 99}\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--replay", (home / "garbage.session").string()}, "cannot replay " + (home / "garbage.session").string() + ": line 1: not a JSON value"},
      {{"--replay", (home / "newer.session").string()}, "line 1: format version 99 was made by a newer app"},
      {{"--replay", (home / "missing.session").string()}, "cannot read"},
      {{"--replay", (home / "newer.session").string(), "--seed", "3"}, "it cannot go with --seed"},
  };
  for (const auto& c : cases) {
    Session s = runApp(home, c.args);
    SCOPED_TRACE(c.args[1]);
    EXPECT_EQ(s.exitCode, 2) << s.output;
    EXPECT_NE(s.output.find(c.message), std::string::npos) << s.output;
  }
}

}  // namespace
