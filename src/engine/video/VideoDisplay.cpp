/*
 * Shows a player's current picture on a UI element through an SDL texture it owns. DrawUi asks the
 * source for its frame, uploads it when the serial or the renderer has changed, then draws a black
 * backing and the fitted picture over it. The texture belongs to one renderer, so it is remembered
 * together with that renderer and its size.
 */
#include "engine/video/VideoDisplay.h"

#include <SDL.h>

#include "engine/render/FrameRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

KIV_COMPONENT(VideoDisplay);

Rect VideoDisplay::FitPicture(Rect area, double aspect) {
  if (aspect <= 0 || area.width <= 0 || area.height <= 0) return area;
  const auto a = static_cast<float>(aspect);
  // An aspect of 4/3 in a 1920x1080 area gives w = 1440 and bars of 240 on each side.
  if (area.width / area.height > a) {  // wider than the picture: bars left and right
    const float w = area.height * a;
    return {area.x + (area.width - w) / 2, area.y, w, area.height};
  }
  const float h = area.width / a;  // taller: bars above and below
  return {area.x, area.y + (area.height - h) / 2, area.width, h};
}

VideoPlayback* VideoDisplay::Source() const {
  if (VideoPlayback* p = player.Get()) return p;
  return Get<VideoPlayback>();
}

void VideoDisplay::release() {
  // A renderer that was closed took its textures with it.
  if (texture_ && textureOwner_ == Window::Renderer()) {
    FrameRenderer::FlushPending();  // queued geometry may still use it
    SDL_DestroyTexture(texture_);
  }
  // Clearing the serial along with the texture makes the next draw upload again.
  texture_ = nullptr;
  textureOwner_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
  shownSerial_ = 0;
}

void VideoDisplay::OnDestroyed() { release(); }

bool VideoDisplay::upload(const VideoFrame& frame) {
  SDL_Renderer* r = Window::Renderer();
  if (!r) return false;
  // A texture's size is fixed when it is created, so a new picture size needs a new texture, as
  // does a new renderer.
  if (texture_ && (textureOwner_ != r || textureWidth_ != frame.width || textureHeight_ != frame.height)) release();
  if (!texture_) {
    texture_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
    if (!texture_) return false;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    textureOwner_ = r;
    textureWidth_ = frame.width;
    textureHeight_ = frame.height;
  }
  if (SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.width * 4) != 0) return false;
  ++uploads_;
  return true;
}

void VideoDisplay::DrawUi(DrawContext& ctx, const Affine2& m, Rect r, float alpha) {
  Color c = color * stateTint;
  c.a *= alpha;
  if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
  auto quad = [&](SDL_Texture* tex, Rect q, Color tint) {
    Vec2 corners[4] = {m.Apply({q.x, q.y}), m.Apply({q.x + q.width, q.y}), m.Apply({q.x + q.width, q.y + q.height}),
                       m.Apply({q.x, q.y + q.height})};
    ctx.Quad(tex, corners, {0, 0, 1, 1}, tint);
  };
  VideoPlayback* p = Source();
  const VideoFrame* frame = p ? p->CurrentFrame() : nullptr;
  if (!frame || frame->width <= 0 || frame->height <= 0) {
    quad(nullptr, r, c);
    return;
  }
  if (p->FrameSerial() != shownSerial_ || !texture_ || textureOwner_ != Window::Renderer()) {
    // The serial is noted after a successful upload, so a failed one is tried again at the next
    // draw.
    if (upload(*frame)) shownSerial_ = p->FrameSerial();
  }
  // The backing takes the same alpha as the picture, so both fade together.
  quad(nullptr, r, Color{0, 0, 0, c.a});
  if (!texture_) return;
  // The stated aspect wins because pixels need not be square: 720x576 shown at 16:9 would come out
  // too narrow at 1.25.
  double aspect = p->Info().displayAspect > 0 ? p->Info().displayAspect : static_cast<double>(frame->width) / frame->height;
  quad(texture_, FitPicture(r, aspect), c);
}

}  // namespace Engine
