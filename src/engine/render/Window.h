#pragma once
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace Engine {

// The app's one window and its renderer. Headless runs (offscreen or dummy video driver) get
// a software renderer on a hidden surface, so pixels can still be read back.
class Window {
 public:
  struct Options {
    std::string title = "KIV";
    int width = 1280;
    int height = 720;
    bool hidden = false;
  };
  static bool Open(const Options& options);
  static void Close();
  static bool IsOpen();

  static SDL_Window* Native();
  static SDL_Renderer* Renderer();
  static void SetFullScreen(bool on);
  static bool IsFullScreen();
  static void Size(int& width, int& height);  // drawable size in pixels
  // Bumped each time a renderer is made: textures made for an older one are made again.
  static unsigned Generation();
  // True when the renderer is SDL's software renderer (headless runs, pixel tests).
  static bool IsSoftware();

  // Drains SDL's event queue: close requests quit, F11 toggles full screen. Other modules
  // (input) see every event through this hook.
  static void PumpEvents();
  using EventHook = void (*)(const void* sdlEvent);
  static void AddEventHook(EventHook hook);
};

}  // namespace Engine
