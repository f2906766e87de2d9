#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/render/Texture.h"

namespace Engine {

class DrawSource;

struct FrameStats {
  std::uint64_t drawCalls = 0;  // SDL_RenderGeometry calls
  std::uint64_t quads = 0;
  std::uint64_t sources = 0;    // renderers and canvases drawn
};

// Draws each frame: every camera in depth order fills its viewport and draws the world's
// renderers (and world/camera canvases) sorted by sorting layer, order in layer, then age; then
// screen-overlay canvases. Runs as the Render-phase system "render" once installed.
//
// Install() is idempotent and happens by itself when the first camera or renderer is enabled, so
// the app and headless tests need do nothing; without an open window a frame draws nothing.
class FrameRenderer {
 public:
  static void Install();
  static bool IsInstalled();

  // Runs before each frame is sorted and drawn (the UI lays out its canvases there).
  static void AddPreDrawHook(std::function<void()> hook);

  static void Register(DrawSource* source);
  static void Unregister(DrawSource* source);

  // Sends the geometry gathered so far to the renderer (before a texture it uses is destroyed).
  static void FlushPending();

  // Clears, draws all cameras and overlays into the back buffer (the Render-phase system).
  static void DrawFrame();
  static const FrameStats& LastFrame();

  // Writes the next drawn frame to a PNG file.
  static void RequestScreenshot(std::filesystem::path path);
  // The back buffer as drawn last (call after DrawFrame, before presenting); empty without a window.
  static Image ReadPixels();
  // Draws a frame now and returns it.
  static Image Capture();
  static bool SaveScreenshot(const std::filesystem::path& path);
};

}  // namespace Engine
