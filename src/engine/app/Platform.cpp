/*
 * Holds application settings, hands web addresses to a separate browser process, and plays the
 * part of an online service that starts with a delay. State lives in function-local statics, each
 * built on first use, so no start-up order between source files matters. Setters just store values
 * that getters return. Two jobs continue after their call returns, through systems added to the
 * Loop: one collects ended browser starters at the end of a frame, the other settles the online
 * services state in the input phase. Both need the loop to run. Hooks for opening addresses and
 * quitting take precedence over the real action while set.
 */
#include "engine/app/Platform.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <vector>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"
#include "engine/time/Clock.h"

extern char** environ;

namespace Engine {
namespace {

struct State {
  bool runInBackground = false;
  int sleepTimeout = 0;
  int quality = 2;
  std::uint64_t qualityChanges = 0;
  bool analytics = true;
  bool analyticsOnStartup = true;
};
State& st() {
  static State s;
  return s;
}

struct Services {
  OnlineServices::State state = OnlineServices::State::NotStarted;
  OnlineServices::DesktopOptions options;
  double settleAt = 0;
  // 0 means no system has been added; Initialise and ResetForTests both test it for that.
  Loop::SystemId system = 0;
};
Services& services() {
  static Services s;
  return s;
}

std::function<bool(const std::string&)>& urlOpener() {
  static std::function<bool(const std::string&)> f;
  return f;
}

std::function<void()>& quitter() {
  static std::function<void()> f;
  return f;
}

// Searches once, on the first call; later calls return the stored path, which SetBrowserProgram
// overwrites through this reference.
std::string& browserProgram() {
  static std::string p = [] {
    for (const char* candidate : {"/usr/bin/xdg-open", "/bin/xdg-open", "/usr/local/bin/xdg-open"})
      if (::access(candidate, X_OK) == 0) return std::string(candidate);
    return std::string("/usr/bin/xdg-open");
  }();
  return p;
}

// Browser starters not yet reaped: looked at without blocking once a frame until they have ended.
std::vector<pid_t>& children() {
  static std::vector<pid_t> c;
  return c;
}

// With WNOHANG, waitpid gives 0 for a starter still running, which stays listed, and the pid for
// one that has ended. ECHILD means there is no such child left to wait for, so the entry goes too
// rather than being asked about forever.
void reapChildren() {
  std::erase_if(children(), [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

// Adds the end-of-frame system with the first child only; it then stays for the life of the
// process, also across ResetForTests.
void watchChild(pid_t pid) {
  children().push_back(pid);
  static bool hooked = false;
  if (hooked) return;
  hooked = true;
  Loop::AddSystem(LoopPhase::EndOfFrame, "Browser starters", [] {
    if (!children().empty()) reapChildren();
  });
}

}  // namespace

void Platform::SetRunInBackground(bool on) { st().runInBackground = on; }
bool Platform::RunInBackground() { return st().runInBackground; }
void Platform::SetSleepTimeout(int seconds) { st().sleepTimeout = seconds; }
int Platform::SleepTimeout() { return st().sleepTimeout; }

const std::vector<std::string>& Platform::QualityLevelNames() {
  static const std::vector<std::string> names{"Low", "Medium", "High"};
  return names;
}
int Platform::QualityLevel() { return st().quality; }
void Platform::SetQualityLevel(int level) {
  // With three names the range is 0 to 2: 7 is stored as 2 and -1 as 0.
  st().quality = std::clamp(level, 0, static_cast<int>(QualityLevelNames().size()) - 1);
  // Counts calls, so setting the level already in force adds one too.
  ++st().qualityChanges;
}
std::uint64_t Platform::QualityLevelChanges() { return st().qualityChanges; }

void Platform::SetAnalyticsEnabled(bool on) { st().analytics = on; }
bool Platform::AnalyticsEnabled() { return st().analytics; }
void Platform::SetAnalyticsInitialiseOnStartup(bool on) { st().analyticsOnStartup = on; }
bool Platform::AnalyticsInitialiseOnStartup() { return st().analyticsOnStartup; }

std::string Platform::VersionText() {
#ifdef KIV_APP_VERSION
  return KIV_APP_VERSION;
#else
  return "0.0.0";
#endif
}

int Platform::ProcessId() { return static_cast<int>(::getpid()); }

bool Platform::OpenURL(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    Log::Warning("PLATFORM: refusing to open \"" + url + "\": only web addresses are opened");
    return false;
  }
  if (urlOpener()) return urlOpener()(url);
  // By its absolute path: a program of that name earlier in PATH is not run.
  const std::string program = browserProgram();
  // The list must end in a null pointer. It points into program and url, which both outlive the
  // spawn call.
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so any value but 0 is a failure. The child
  // inherits this process's environment through environ.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    Log::Warning("PLATFORM: could not start the browser for " + url);
    return false;
  }
  // It returns quickly; reaped at the end of a frame, so no process is left behind per call.
  watchChild(pid);
  // Also collects starters of earlier calls that have ended, without waiting for the frame to
  // finish.
  reapChildren();
  // True means the starter was launched, not that a page was shown.
  return true;
}

void Platform::SetURLOpener(std::function<bool(const std::string&)> opener) { urlOpener() = std::move(opener); }

void Platform::SetBrowserProgram(std::string absolutePath) { browserProgram() = std::move(absolutePath); }

std::size_t Platform::UnreapedBrowserStarters() { return children().size(); }

void Platform::SetResolution(int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) {
    Log::Warning("PLATFORM: refusing the resolution " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  if (!Window::IsOpen()) {
    Screen::SetSizeWithoutWindow(width, height);
    return;
  }
  // Full screen is left before resizing and entered after it, so the size is applied to the window
  // in its windowed state when going either way.
  if (!fullScreen) Window::SetFullScreen(false);
  SDL_SetWindowSize(Window::Native(), width, height);
  if (fullScreen) Window::SetFullScreen(true);
}

void Platform::CurrentResolution(int& width, int& height) {
  width = Screen::Width();
  height = Screen::Height();
}

void Platform::Quit() {
  if (quitter()) quitter()();
  else Loop::RequestQuit();
}
void Platform::SetQuitter(std::function<void()> q) { quitter() = std::move(q); }

void Platform::ResetForTests() {
  st() = State{};
  urlOpener() = nullptr;
  quitter() = nullptr;
}

void OnlineServices::Configure(DesktopOptions options) { services().options = options; }

void OnlineServices::Initialise() {
  Services& s = services();
  // Thrown before anything is changed, so the state stays what it was.
  if (s.options.throwOnInitialise) throw std::runtime_error("Online services could not start");
  s.state = State::Initialising;
  // A repeated call starts the wait afresh and reuses the system. Called at real time 10.0 with a
  // delay of 0.2, it settles in the first input phase at or after 10.2.
  s.settleAt = Clock::RealTime() + s.options.delaySeconds;
  if (!s.system) {
    s.system = Loop::AddSystem(LoopPhase::Input, "online services", [] {
      Services& sv = services();
      // The fail option is read here, at settling time, so a Configure call made during the wait
      // still decides the outcome.
      if (sv.state == State::Initialising && Clock::RealTime() >= sv.settleAt)
        sv.state = sv.options.fail ? State::Failed : State::Initialised;
    });
  }
}

OnlineServices::State OnlineServices::GetState() { return services().state; }

void OnlineServices::ResetForTests() {
  Services& s = services();
  // Must precede the assignment below, which clears the id needed to remove the system.
  if (s.system) Loop::RemoveSystem(s.system);
  s = Services{};
}

}  // namespace Engine
