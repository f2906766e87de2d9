/*
 * Checks separate parts of start-up and of the platform layer: the outcome event of the online
 * services, the analytics switches, and the opening of web pages. The services test runs inside a
 * harness, since the event arrives while frames run. The browser test starts real child processes
 * and then asks the operating system whether one is left.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "app/AndroidInit.h"
#include "app/PlatformServicesInit.h"
#include "engine/app/Platform.h"
#include "engine/core/World.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TempFolder.h"

using namespace Engine;

namespace {

// The second option makes initialisation fail and the third makes it throw. Both must be reported
// as false.
struct ServicesCase {
  const char* name;
  OnlineServices::DesktopOptions options;
  bool expected;
};

TEST(PlatformServicesInit, RaisesOnceWithTheOutcome) {
  for (ServicesCase c : {ServicesCase{"succeeds", {0.1, false, false}, true},
                         ServicesCase{"fails", {0.1, true, false}, false},
                         ServicesCase{"throws", {0.1, false, true}, false}}) {
    Testing::PlayHarness h;
    OnlineServices::ResetForTests();
    OnlineServices::Configure(c.options);
    auto* init = World::Create("Init")->Add<PlatformServicesInit>();
    // Collects each call rather than the last value, so an event raised twice gives a size of 2
    // and fails. For the same reason the test runs the full half second instead of stopping at the
    // first result.
    std::vector<bool> results;
    // Subscribing after Add is early enough because no frame has run in between.
    init->PlatformServicesInitComplete.Subscribe([&](bool ok) { results.push_back(ok); });
    h.RunSeconds(0.5);
    ASSERT_EQ(results.size(), 1u) << c.name;
    EXPECT_EQ(results[0], c.expected) << c.name;
    if (c.options.throwOnInitialise) {
      EXPECT_TRUE(h.Log().Has(LogLevel::Exception, "could not start")) << c.name;
    }
    OnlineServices::ResetForTests();
  }
}

TEST(AndroidInit, SwitchesAnalyticsOff) {
  Platform::ResetForTests();
  AndroidInit::DisableAnalytcs();
  EXPECT_FALSE(Platform::AnalyticsEnabled());
  EXPECT_FALSE(Platform::AnalyticsInitialiseOnStartup());
}

TEST(Platform, OnlyWebAddressesAreOpened) {
  Testing::LogCapture log;
  // A word with leading dashes could be taken by the opener as an option, and a file address names
  // something local; both must be turned down with a warning.
  EXPECT_FALSE(Platform::OpenURL("--help"));
  EXPECT_FALSE(Platform::OpenURL("file:///etc/passwd"));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "only web addresses"));
}

// Each opened page starts a helper; every one is reaped, and it is the program named by its
// absolute path that runs, not one of that name found earlier in PATH.
TEST(Platform, BrowserStartersAreReapedAndCalledByAbsolutePath) {
  Testing::TempFolder dir;
  const auto ran = dir.Path() / "ran";
  const auto impostor = dir.Path() / "impostor-ran";
  auto script = [](const std::filesystem::path& file, const std::filesystem::path& marker) {
    // The script appends its first argument to the marker file, so the marker exists only if that
    // script has run.
    std::ofstream(file) << "#!/bin/sh\necho \"$1\" >> '" << marker.string() << "'\n";
    // Grants the execute permission, without which the script could not be started as a program.
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  };
  script(dir.Path() / "opener", ran);
  std::filesystem::create_directories(dir.Path() / "bin");
  // A decoy in the folder put first in PATH: a lookup by name would find it and leave the impostor
  // marker.
  script(dir.Path() / "bin" / "xdg-open", impostor);
  // Copied into a string because setenv may invalidate the pointer from getenv, which is also null
  // when PATH is not set.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", ((dir.Path() / "bin").string() + ":" + oldPath).c_str(), 1);
  Platform::SetBrowserProgram((dir.Path() / "opener").string());

  Testing::PlayHarness h;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Platform::OpenURL("https://example.org/" + std::to_string(i)));
  // Bounds the wait in real time, so a helper that hangs fails the test instead of blocking it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Platform::UnreapedBrowserStarters() > 0 && std::chrono::steady_clock::now() < deadline) h.RunFrames(1);
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(Platform::UnreapedBrowserStarters(), 0u) << "the starters did not end within 20 s";
  int status = 0;
  errno = 0;
  // With WNOHANG, waitpid returns 0 for a child still running and a process id for one that has
  // ended but was not reaped. Only -1 with ECHILD means that no child is left, and errno is
  // cleared first so that the value comes from this call.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "a child was left unreaped";
  EXPECT_EQ(errno, ECHILD);
  EXPECT_TRUE(std::filesystem::exists(ran));
  EXPECT_FALSE(std::filesystem::exists(impostor)) << "the opener was looked up in PATH";
}

}  // namespace
