#include "engine/app/Platform.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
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
  st().quality = std::clamp(level, 0, static_cast<int>(QualityLevelNames().size()) - 1);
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
  std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
    Log::Warning("PLATFORM: could not start the browser for " + url);
    return false;
  }
  // Reap it without blocking the frame: xdg-open returns quickly.
  int status = 0;
  waitpid(pid, &status, WNOHANG);
  return true;
}

void Platform::SetURLOpener(std::function<bool(const std::string&)> opener) { urlOpener() = std::move(opener); }

void Platform::SetResolution(int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) {
    Log::Warning("PLATFORM: refusing the resolution " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  if (!Window::IsOpen()) {
    Screen::SetSizeWithoutWindow(width, height);
    return;
  }
  if (!fullScreen) Window::SetFullScreen(false);
  SDL_SetWindowSize(Window::Native(), width, height);
  if (fullScreen) Window::SetFullScreen(true);
}

void Platform::CurrentResolution(int& width, int& height) {
  width = Screen::Width();
  height = Screen::Height();
}

void Platform::Quit() { Loop::RequestQuit(); }

void Platform::ResetForTests() {
  st() = State{};
  urlOpener() = nullptr;
}

void OnlineServices::Configure(DesktopOptions options) { services().options = options; }

void OnlineServices::Initialise() {
  Services& s = services();
  if (s.options.throwOnInitialise) throw std::runtime_error("Online services could not start");
  s.state = State::Initialising;
  s.settleAt = Clock::RealTime() + s.options.delaySeconds;
  if (!s.system) {
    s.system = Loop::AddSystem(LoopPhase::Input, "online services", [] {
      Services& sv = services();
      if (sv.state == State::Initialising && Clock::RealTime() >= sv.settleAt)
        sv.state = sv.options.fail ? State::Failed : State::Initialised;
    });
  }
}

OnlineServices::State OnlineServices::GetState() { return services().state; }

void OnlineServices::ResetForTests() {
  Services& s = services();
  if (s.system) Loop::RemoveSystem(s.system);
  s = Services{};
}

}  // namespace Engine
