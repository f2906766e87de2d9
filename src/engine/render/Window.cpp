/*
 * Keeps the app's one SDL window and its renderer in a single shared state behind static methods.
 * Open makes both or neither, choosing hardware or software drawing from the video driver and the
 * render hint; Close tears both down, and Open may be called again afterwards. PumpEvents acts on
 * quit and F11 itself, then passes each event to the registered hooks.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/scene/Loop.h"

namespace Engine {
namespace {
struct State {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool fullScreen = false;
  bool software = false;
  // Close leaves this count alone, so a renderer made after reopening gets a new number and
  // textures of the old one can be told apart.
  unsigned generation = 0;
  std::vector<Window::EventHook> hooks;
};
State& st() {
  static State s;
  return s;
}
}  // namespace

bool Window::Open(const Options& options) {
  State& s = st();
  // A call while the window is open succeeds but ignores its options.
  if (s.window) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("RENDER: cannot start video: ") + SDL_GetError());
    return false;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                              options.height, flags);
  if (!s.window) {
    Log::Error(std::string("RENDER: cannot open a window: ") + SDL_GetError());
    return false;
  }
  // Without a display there is nothing to accelerate, and pixel tests need the software renderer.
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string video = driver ? driver : "";
  const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool headless = video == "offscreen" || video == "dummy";
  // Headless, the window surface needs no GL behind it: the software GL stack it would load costs
  // start-up time and tens of megabytes for pictures nobody sees.
  if (headless) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // With a real display hardware is tried first, and a null result falls through to software. A
  // headless driver or a "software" hint skips this attempt.
  if (!headless && !(wanted && std::string(wanted) == "software"))
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (!s.renderer) {
    Log::Error(std::string("RENDER: no renderer: ") + SDL_GetError());
    // Puts IsOpen back to false, so a later Open tries again instead of returning true without a
    // renderer.
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    return false;
  }
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  s.software = SDL_GetRendererInfo(s.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  ++s.generation;
  return true;
}

void Window::Close() {
  State& s = st();
  // The renderer goes first because it belongs to the window.
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  s.renderer = nullptr;
  s.window = nullptr;
  s.fullScreen = false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::IsOpen() { return st().window != nullptr; }
SDL_Window* Window::Native() { return st().window; }
SDL_Renderer* Window::Renderer() { return st().renderer; }

void Window::SetFullScreen(bool on) {
  State& s = st();
  if (!s.window || s.fullScreen == on) return;
  // The flag follows only a successful switch, so IsFullScreen reports the real state. The desktop
  // mode keeps the display's resolution.
  if (SDL_SetWindowFullscreen(s.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) s.fullScreen = on;
}

bool Window::IsFullScreen() { return st().fullScreen; }
unsigned Window::Generation() { return st().generation; }
bool Window::IsSoftware() { return st().renderer && st().software; }

void Window::Size(int& width, int& height) {
  width = height = 0;
  // Pixels can outnumber window units: 1280x720 on a display scaled by 2 gives 2560x1440. Without
  // a renderer both stay 0.
  if (st().renderer) SDL_GetRendererOutputSize(st().renderer, &width, &height);
}

void Window::AddEventHook(EventHook hook) {
  auto& h = st().hooks;
  // A hook added twice is still called once per event.
  if (std::find(h.begin(), h.end(), hook) == h.end()) h.push_back(hook);
}

void Window::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) Loop::RequestQuit();
    // Key repeats are ignored, so holding F11 toggles once.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0) SetFullScreen(!IsFullScreen());
    // Hooks get the address of a local, valid only during the call.
    for (auto hook : st().hooks) hook(&e);
  }
}

}  // namespace Engine
