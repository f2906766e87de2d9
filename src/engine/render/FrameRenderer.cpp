/*
 * Draws each frame from the registered sources: sorted once, drawn through every camera with a
 * visible viewport, then the screen overlays on top. Install hooks DrawFrame into the loop's
 * Render phase, and registering a source or enabling a camera triggers it. One shared state holds
 * the sources, hooks, draw context and screenshot requests. The context is flushed before the clip
 * or camera changes, so pending drawing lands under the settings it was made for.
 */
#include "engine/render/FrameRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"

namespace Engine {
namespace {
struct State {
  bool installed = false;
  std::vector<DrawSource*> sources;
  std::uint64_t seq = 0;
  std::vector<std::filesystem::path> screenshots;
  FrameStats last;
  DrawContext ctx;
  std::vector<DrawSource*> sorted;
  std::vector<std::function<void()>> preDraw;
};
State& st() {
  static State s;
  return s;
}

SDL_Color sdl(Color c) {
  // Clamped before scaling so the byte cannot wrap; 0.5 becomes 127.5 and rounds to 128.
  auto b = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}
}  // namespace

void FrameRenderer::Install() {
  State& s = st();
  // Called from several places, so repeats must not add the render system twice.
  if (s.installed) return;
  s.installed = true;
  RegisterRenderResourceLoaders();
  Loop::AddSystem(LoopPhase::Render, "render", [] { DrawFrame(); }, 0);
}

bool FrameRenderer::IsInstalled() { return st().installed; }

void FrameRenderer::AddPreDrawHook(std::function<void()> hook) { st().preDraw.push_back(std::move(hook)); }

void FrameRenderer::Register(DrawSource* source) {
  Install();
  State& s = st();
  source->drawSequence = ++s.seq;
  s.sources.push_back(source);
}

void FrameRenderer::Unregister(DrawSource* source) { std::erase(st().sources, source); }

void FrameRenderer::FlushPending() { st().ctx.Flush(); }

const FrameStats& FrameRenderer::LastFrame() { return st().last; }

void FrameRenderer::DrawFrame() {
  State& s = st();
  SDL_Renderer* r = Window::Renderer();
  // Without a renderer nothing runs, and screenshot requests stay queued for a later frame.
  if (!r) return;
  int w = 0, h = 0;
  Window::Size(w, h);
  // SDL takes clip rectangles relative to the viewport, so it must cover the whole target for the
  // ones set below.
  SDL_RenderSetViewport(r, nullptr);
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);

  // Hooks run before the list is copied, so sources they register still appear in this frame.
  for (auto& hook : s.preDraw) hook();
  s.sorted = s.sources;
  std::sort(s.sorted.begin(), s.sorted.end(), [](const DrawSource* a, const DrawSource* b) {
    int la = a->DrawLayerIndex(), lb = b->DrawLayerIndex();
    if (la != lb) return la < lb;
    int oa = a->DrawOrder(), ob = b->DrawOrder();
    if (oa != ob) return oa < ob;
    // The unique sequence settles ties, so equal layers and orders keep registration order
    // although std::sort is not stable.
    return a->drawSequence < b->drawSequence;
  });

  DrawContext& ctx = s.ctx;
  ctx.drawCalls_ = 0;
  ctx.quads_ = 0;
  ctx.screenHeight_ = static_cast<float>(h);
  ctx.snapToPixels_ = Window::IsSoftware();
  ctx.texture_ = nullptr;
  FrameStats stats;
  for (Camera* cam : Camera::All()) {
    Rect pr = cam->PixelRect();
    // Flips y, since PixelRect counts from the bottom and SDL from the top: in a 720 high window,
    // a viewport at y 0 with height 360 starts at row 360.
    SDL_Rect clip{static_cast<int>(std::lround(pr.x)), static_cast<int>(std::lround(h - pr.y - pr.height)),
                  static_cast<int>(std::lround(pr.width)), static_cast<int>(std::lround(pr.height))};
    if (clip.w <= 0 || clip.h <= 0) continue;
    SDL_RenderSetClipRect(r, &clip);
    ctx.clips_.assign(1, pr);
    if (cam->clearViewport) {
      SDL_Color bg = sdl(cam->backgroundColor);
      // The fill is opaque; the background colour's alpha is not used.
      SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
      SDL_RenderFillRect(r, &clip);
    }
    ctx.camera = cam;
    ctx.toScreen = cam->WorldToScreenMatrix();
    for (DrawSource* src : s.sorted) {
      if (src->IsScreenOverlay() || !src->IsDrawnByFrame()) continue;
      src->Draw(ctx);
      // Counts draws per camera: 10 world sources seen by two cameras add 20.
      ++stats.sources;
    }
    ctx.Flush();
  }
  SDL_RenderSetClipRect(r, nullptr);
  // Overlays draw once, after all cameras, with no camera or clip left from the last one.
  ctx.clips_.clear();
  ctx.camera = nullptr;
  ctx.toScreen = Affine2{};
  for (DrawSource* src : s.sorted) {
    if (!src->IsScreenOverlay() || !src->IsDrawnByFrame()) continue;
    src->Draw(ctx);
    ++stats.sources;
  }
  ctx.Flush();
  stats.drawCalls = ctx.drawCalls_;
  stats.quads = ctx.quads_;
  s.last = stats;

  if (!s.screenshots.empty()) {
    // Read once after all drawing, so requests made for the same frame share one picture.
    Image img = ReadPixels();
    for (auto& p : s.screenshots) {
      if (img.SavePng(p)) Log::Info("RENDER: screenshot written to " + p.string());
      else Log::Warning("RENDER: cannot write screenshot " + p.string());
    }
    // Failed writes are dropped as well, so they are not retried every frame.
    s.screenshots.clear();
  }
}

void FrameRenderer::RequestScreenshot(std::filesystem::path path) { st().screenshots.push_back(std::move(path)); }

Image FrameRenderer::ReadPixels() {
  Image img;
  SDL_Renderer* r = Window::Renderer();
  if (!r) return img;
  int w = 0, h = 0;
  Window::Size(w, h);
  if (w <= 0 || h <= 0) return img;
  img.width = w;
  img.height = h;
  img.pixels.resize(static_cast<std::size_t>(w) * h);
  SDL_RenderSetViewport(r, nullptr);
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, img.pixels.data(), w * 4) != 0) {
    Log::Warning(std::string("RENDER: cannot read pixels: ") + SDL_GetError());
    return {};
  }
  return img;
}

Image FrameRenderer::Capture() {
  // Draws a full new frame, which also runs the hooks and serves queued screenshot requests.
  DrawFrame();
  return ReadPixels();
}

bool FrameRenderer::SaveScreenshot(const std::filesystem::path& path) { return Capture().SavePng(path); }

}  // namespace Engine
