/*
 * Turns lists of words into run options and checks the outcome. Each test hands its words to
 * parse, which builds a C-style argument array and calls ParseArguments with preset defaults. An
 * empty exitNow means the program goes on with the options; otherwise it holds the exit code, 0
 * after help and non-zero after a refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Application.h"

namespace {

Engine::Application::Parsed parse(std::vector<std::string> words) {
  std::vector<char*> argv;
  // The program name takes index 0, so the first real word is at index 1. The insertion must come
  // before the pointers are collected, because it moves the strings and would leave earlier
  // pointers dangling.
  words.insert(words.begin(), "kiv");
  for (auto& w : words) argv.push_back(w.data());
  Engine::Application::Options defaults;
  // This value survives unless --scene replaces it, which shows whether the defaults are kept.
  defaults.firstScene = "Startup";
  return Engine::Application::ParseArguments(static_cast<int>(argv.size()), argv.data(), defaults);
}

TEST(CommandLine, OptionsAndSwitchesAreRead) {
  auto p = parse({"--headless", "--scene", "Interface", "--seconds", "2.5", "--script", "a.json",
                  "--screenshot", "shots", "disable_connectivity"});
  ASSERT_FALSE(p.exitNow);
  EXPECT_TRUE(p.options.headless);
  EXPECT_EQ(p.options.firstScene, "Interface");
  EXPECT_DOUBLE_EQ(p.options.seconds, 2.5);
  EXPECT_EQ(p.options.scriptFile, "a.json");
  EXPECT_EQ(p.options.screenshotDir, "shots");
  // The whole command line stays readable for switches such as disable_connectivity.
  EXPECT_EQ(p.options.arguments.back(), "disable_connectivity");
}

TEST(CommandLine, DefaultsStayWithoutOptions) {
  auto p = parse({});
  ASSERT_FALSE(p.exitNow);
  EXPECT_FALSE(p.options.headless);
  EXPECT_EQ(p.options.firstScene, "Startup");
}

TEST(CommandLine, HelpPrintsEveryOptionAndExits) {
  testing::internal::CaptureStdout();
  auto p = parse({"--help"});
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(p.exitNow);
  EXPECT_EQ(*p.exitNow, 0);
  for (const char* option : {"--headless", "--scene", "--frames", "--seconds", "--script", "--screenshot"})
    EXPECT_NE(out.find(option), std::string::npos) << option;
}

TEST(CommandLine, UnknownOptionsAndBadValuesAreRefused) {
  // One case for each kind of refusal: an unknown option, a value that is not a number, and an
  // option at the end with its value missing.
  for (std::vector<std::string> words : {std::vector<std::string>{"--fullscreen"},
                                         std::vector<std::string>{"--seconds", "soon"},
                                         std::vector<std::string>{"--scene"}}) {
    testing::internal::CaptureStderr();
    auto p = parse(words);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(p.exitNow) << words[0];
    EXPECT_NE(*p.exitNow, 0);
    EXPECT_NE(err.find("--headless"), std::string::npos) << "the usage follows the error";
  }
}

}  // namespace
