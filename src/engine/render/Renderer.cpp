/*
 * Gathers triangles into batches for SDL and holds the shared parts of world renderers. Sprites
 * pass from SlicedSprite() through SpriteQuad() and Quad() to Triangles(), which converts
 * positions to pixels and appends them to the pending arrays. Flush() sends those arrays as one
 * draw call; it runs when the texture or the clip changes or the batch grows too large, which
 * keeps the drawing order intact. Renderer adds the cached sorting layer, the private material
 * copy and registration with the frame renderer.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/Window.h"

namespace Engine {

// Expects a valid pointer only when count is positive; otherwise the result is a default box.
// Points (0, 0) and (4, 2) give center (2, 1) and extents (2, 1).
RenderBounds RenderBounds::FromPoints(const Vec2* points, int count) {
  if (count <= 0) return {};
  Vec2 lo = points[0], hi = points[0];
  for (int i = 1; i < count; ++i) {
    lo = {std::min(lo.x, points[i].x), std::min(lo.y, points[i].y)};
    hi = {std::max(hi.x, points[i].x), std::max(hi.y, points[i].y)};
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

namespace {
std::uint32_t packColor(Color c) {
  // Clamped first, as a value above 1 would spill into the next channel's bits. An input of 0.5
  // becomes 128.
  auto b = [](float v) { return static_cast<std::uint32_t>(std::lround(Clamp01(v) * 255.0f)); };
  // SDL_Color in memory: r, g, b, a.
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}
}  // namespace

// The determinant is the area scale, so its root is the length scale: 3 on both axes gives 9, then
// 3. Rotation does not change it, and fabs() covers mirrored transforms.
float DrawContext::PixelScale() const { return std::sqrt(std::fabs(toScreen.a * toScreen.d - toScreen.b * toScreen.c)); }

void DrawContext::Discard() {
  xy_.clear();
  colors_.clear();
  uv_.clear();
  indices_.clear();
}

void DrawContext::Flush() {
  if (indices_.empty()) return;
  SDL_Renderer* r = Window::Renderer();
  // Without a window the geometry is dropped, so the arrays do not grow from frame to frame; it
  // does not count as a draw call.
  if (!r) {
    Discard();
    return;
  }
  SDL_RenderGeometryRaw(r, texture_, xy_.data(), 2 * sizeof(float),
                        reinterpret_cast<const SDL_Color*>(colors_.data()), sizeof(std::uint32_t), uv_.data(),
                        2 * sizeof(float), static_cast<int>(colors_.size()), indices_.data(),
                        static_cast<int>(indices_.size()), sizeof(int));
  ++drawCalls_;
  xy_.clear();
  colors_.clear();
  uv_.clear();
  indices_.clear();
}

namespace {
void applyClip(const std::vector<Rect>& clips, float screenHeight) {
  SDL_Renderer* r = Window::Renderer();
  if (!r) return;
  if (clips.empty()) {
    SDL_RenderSetClipRect(r, nullptr);
    return;
  }
  const Rect& c = clips.back();
  // SDL counts y from the top, the clip from the bottom. On a screen 1080 high, a clip at y = 100
  // with height 200 starts at 1080 - 100 - 200 = 780.
  SDL_Rect rect{static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(screenHeight - c.y - c.height)),
                static_cast<int>(std::lround(std::max(0.0f, c.width))), static_cast<int>(std::lround(std::max(0.0f, c.height)))};
  SDL_RenderSetClipRect(r, &rect);
}
}  // namespace

void DrawContext::PushClip(Rect s) {
  // Pending triangles were gathered under the old clip and must be sent before it changes.
  // PopClip() flushes first for the same reason.
  Flush();
  if (!clips_.empty()) {
    const Rect& o = clips_.back();
    // Stores the overlap with the enclosing clip, so applyClip() needs only the last entry.
    // Rectangles that do not meet give zero size, not a negative one.
    float x0 = std::max(s.x, o.x), y0 = std::max(s.y, o.y);
    float x1 = std::min(s.x + s.width, o.x + o.width), y1 = std::min(s.y + s.height, o.y + o.height);
    s = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clips_.push_back(s);
  applyClip(clips_, screenHeight_);
}

void DrawContext::PopClip() {
  Flush();
  if (!clips_.empty()) clips_.pop_back();
  applyClip(clips_, screenHeight_);
}

void DrawContext::Triangles(SDL_Texture* texture, const Vertex* v, int n, const int* idx, int ni) {
  if (n <= 0 || ni <= 0) return;
  // The limit is tested before appending and never splits a call, so one call with more vertices
  // than that still goes into a single batch.
  if (texture != texture_ || colors_.size() + static_cast<std::size_t>(n) > 60000) {
    Flush();
    texture_ = texture;
  }
  // Callers number their vertices from 0. With 4 vertices already pending, the indices 0, 1, 3 are
  // stored as 4, 5, 7.
  int base = static_cast<int>(colors_.size());
  for (int i = 0; i < n; ++i) {
    Vec2 p = toScreen.Apply(v[i].position);
    float x = p.x, y = screenHeight_ - p.y;
    // The software renderer draws quads as whole-pixel rectangles: snapped corners keep
    // neighbouring pieces (nine-slice parts) from opening one-pixel gaps.
    if (snapToPixels_) {
      x = std::round(x);
      y = std::round(y);
    }
    xy_.push_back(x);
    xy_.push_back(y);
    colors_.push_back(packColor(v[i].color));
    uv_.push_back(v[i].uv.x);
    uv_.push_back(v[i].uv.y);
  }
  for (int i = 0; i < ni; ++i) indices_.push_back(base + idx[i]);
}

void DrawContext::Quad(SDL_Texture* texture, const Vec2 c[4], Rect uv, Color color) {
  if (color.a <= 0) return;
  // uv: x = u0, y = v0 (top), width = u1, height = v1 (bottom).
  Vertex v[4] = {{c[0], color, {uv.x, uv.height}},
                 {c[1], color, {uv.width, uv.height}},
                 {c[2], color, {uv.width, uv.y}},
                 {c[3], color, {uv.x, uv.y}}};
  // Split along the bottom-right to top-left diagonal: SDL 2.26's software renderer samples the
  // other split wrongly (and can crash on it with nearest-pixel scaling).
  static const int idx[6] = {0, 1, 3, 1, 2, 3};
  Triangles(texture, v, 4, idx, 6);
  ++quads_;
}

void DrawContext::SpriteQuad(Sprite& sprite, const Vec2 corners[4], Rect uv, Color color, const Material* material) {
  // Quad() would paint a plain coloured box for a null texture.
  if (!sprite.texture) return;
  float gray = material ? material->GrayAmount() : 0;
  // A picture the renderer could not take draws nothing (not a plain box in its place).
  if (gray < 1)
    if (SDL_Texture* t = sprite.texture->Native()) Quad(t, corners, uv, color);
  // The gray twin over the colour picture at the effect's strength.
  if (gray > 0)
    if (SDL_Texture* t = sprite.texture->GrayNative()) Quad(t, corners, uv, gray < 1 ? color.WithAlpha(color.a * gray) : color);
}

// Cuts the box at four x and four y positions into up to nine pieces: corners keep their size,
// edges stretch one way, the middle both ways. A sprite without a border takes the short path as
// one quad.
void DrawContext::SlicedSprite(Sprite& sprite, const Affine2& local, Rect box, Color color, const Material* material,
                               float ppuScale) {
  if (!sprite.texture) return;
  const SpriteBorder& b = sprite.border;
  Rect uvAll = sprite.UV();
  if (b.IsZero()) {
    Vec2 c[4] = {local.Apply({box.x, box.y}), local.Apply({box.x + box.width, box.y}),
                 local.Apply({box.x + box.width, box.y + box.height}), local.Apply({box.x, box.y + box.height})};
    SpriteQuad(sprite, c, uvAll, color, material);
    return;
  }
  // Converts border pixels to local units: at 100 pixels per unit and scale 1, a border of 20
  // pixels is 0.2 wide.
  float unit = 1.0f / (sprite.pixelsPerUnit * ppuScale);
  float l = b.left * unit, r = b.right * unit, bo = b.bottom * unit, t = b.top * unit;
  // Shrink the borders when the box is smaller than they are.
  float sx = (l + r) > box.width && (l + r) > 0 ? box.width / (l + r) : 1;
  // Borders of 0.2 and 0.2 in a box 0.2 high get the factor 0.5, so each becomes 0.1 and nothing
  // is left for the middle.
  float sy = (bo + t) > box.height && (bo + t) > 0 ? box.height / (bo + t) : 1;
  l *= sx, r *= sx, bo *= sy, t *= sy;
  float xs[4] = {box.x, box.x + l, box.x + box.width - r, box.x + box.width};
  float ys[4] = {box.y, box.y + bo, box.y + box.height - t, box.y + box.height};
  float tw = static_cast<float>(sprite.texture->Width()), th = static_cast<float>(sprite.texture->Height());
  // Uses the unshrunk borders, so a squeezed corner still shows its whole part of the picture.
  float us[4] = {uvAll.x, uvAll.x + b.left / tw, uvAll.width - b.right / tw, uvAll.width};
  float vs[4] = {uvAll.height, uvAll.height - b.bottom / th, uvAll.y + b.top / th, uvAll.y};  // bottom → top
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      // Skips pieces without area, such as the column of a border that is zero.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      Vec2 c[4] = {local.Apply({xs[i], ys[j]}), local.Apply({xs[i + 1], ys[j]}), local.Apply({xs[i + 1], ys[j + 1]}),
                   local.Apply({xs[i], ys[j + 1]})};
      SpriteQuad(sprite, c, {us[i], vs[j + 1], us[i + 1], vs[j]}, color, material);
    }
  }
}

int Renderer::SortingLayerIndex() const {
  unsigned v = SortingLayers::Version();
  // Looks the name up again only when the layer list or this renderer's layer name has changed.
  // The list version starts at 1 and the cached one at 0, so the first call does look.
  if (cachedLayerVersion_ != v || cachedLayerNameVersion_ != sortingLayerName.Version()) {
    cachedLayerIndex_ = SortingLayers::IndexOf(sortingLayerName.get());
    cachedLayerVersion_ = v;
    cachedLayerNameVersion_ = sortingLayerName.Version();
  }
  return cachedLayerIndex_;
}

RenderBounds Renderer::Bounds() const { return {transform().Position().xy(), {0, 0}}; }

// The flag keeps later calls on the same copy. SetMaterial() clears it, so the next call copies
// the newly set material and leaves the shared one untouched.
Material& Renderer::OwnMaterial() {
  if (!ownsMaterial_) {
    material_ = material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
    ownsMaterial_ = true;
  }
  return *material_;
}

void Renderer::OnEnabled() { FrameRenderer::Register(this); }
void Renderer::OnDisabled() { FrameRenderer::Unregister(this); }

}  // namespace Engine
