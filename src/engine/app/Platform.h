#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

// Application and device facilities: background running, sleep timeout, quality levels,
// analytics switches, version text, opening addresses in the browser, quitting.
class Platform {
 public:
  static void SetRunInBackground(bool on);
  static bool RunInBackground();

  static constexpr int NeverSleep = -1;
  static void SetSleepTimeout(int seconds);
  static int SleepTimeout();

  // Graphics quality levels by name, in order; the index is what settings store.
  static const std::vector<std::string>& QualityLevelNames();
  static int QualityLevel();
  static void SetQualityLevel(int level);  // clamped to the known levels
  static std::uint64_t QualityLevelChanges();  // how often it was set (tests)

  static void SetAnalyticsEnabled(bool on);
  static bool AnalyticsEnabled();
  static void SetAnalyticsInitialiseOnStartup(bool on);
  static bool AnalyticsInitialiseOnStartup();

  static std::string VersionText();  // the application version, e.g. "0.1.0"
  static bool IsMobile() { return false; }
  static int ProcessId();

  // Opens an http(s) address in the system browser; the address is one argument of the
  // opener, never part of a shell line. false when refused or the opener cannot start.
  static bool OpenURL(const std::string& url);
  // Takes the checked addresses instead of the browser (tests); empty restores the browser.
  static void SetURLOpener(std::function<bool(const std::string& url)> opener);
  // The program that opens a web address (absolute; found among the usual places at start).
  static void SetBrowserProgram(std::string absolutePath);
  // Started openers whose ends have not been collected yet.
  static std::size_t UnreapedBrowserStarters();

  // The screen size in pixels and the full-screen flag; without a window (tests) the size is
  // the one the cameras and canvases use.
  static void SetResolution(int width, int height, bool fullScreen);
  static void CurrentResolution(int& width, int& height);

  static void Quit();
  // Takes the app's quitting instead of ending the loop (the random player); empty restores it.
  static void SetQuitter(std::function<void()> quitter);
  static void ResetForTests();
};

// The platform's online services, initialised asynchronously. The desktop has none: the
// initialisation finishes after a short delay, successfully unless told to fail (tests).
class OnlineServices {
 public:
  enum class State { NotStarted, Initialising, Initialised, Failed };
  static void Initialise();  // throws std::runtime_error when configured to throw (tests)
  static State GetState();
  struct DesktopOptions {
    double delaySeconds = 0.2;  // real time until the state settles
    bool fail = false;
    bool throwOnInitialise = false;
  };
  static void Configure(DesktopOptions options);
  static void ResetForTests();
};

}  // namespace Engine
