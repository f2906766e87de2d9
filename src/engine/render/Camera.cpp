/*
 * Keeps the list of enabled cameras and converts points between world, screen and viewport.
 * Enabling and disabling maintain the list, which Main and All order by depth and then by enabling
 * sequence. The conversions start from PixelRect, which scales the normalised viewport by the
 * current screen size. World and screen share one matrix and its inverse, so picking agrees with
 * drawing.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

KIV_COMPONENT(Camera);

namespace {
struct ScreenState {
  int width = 1280;
  int height = 720;
};
ScreenState& screen() {
  static ScreenState s;
  return s;
}
std::vector<Camera*>& cameras() {
  static std::vector<Camera*> c;
  return c;
}
std::uint64_t& cameraSeq() {
  static std::uint64_t n = 0;
  return n;
}
}  // namespace

int Screen::Width() {
  int w = 0, h = 0;
  Window::Size(w, h);
  // A window that reports no size leaves the stored fallback in use.
  return w > 0 ? w : screen().width;
}

int Screen::Height() {
  int w = 0, h = 0;
  Window::Size(w, h);
  return h > 0 ? h : screen().height;
}

void Screen::SetSizeWithoutWindow(int width, int height) {
  screen().width = std::max(1, width);
  screen().height = std::max(1, height);
}

void Camera::OnEnabled() {
  FrameRenderer::Install();
  // Enabling again takes a new number, so the camera then draws after others of equal depth.
  seq_ = ++cameraSeq();
  cameras().push_back(this);
}

void Camera::OnDisabled() { std::erase(cameras(), this); }

// The first tagged "MainCamera" in drawing order, else the first; asked for every pointer
// position, so it walks the list without copying it.
Camera* Camera::Main() {
  auto before = [](const Camera* a, const Camera* b) { return a->depth != b->depth ? a->depth < b->depth : a->seq_ < b->seq_; };
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  for (Camera* c : cameras()) {
    if (!first || before(c, first)) first = c;
    if (c->Object().CompareTag("MainCamera") && (!tagged || before(c, tagged))) tagged = c;
  }
  return tagged ? tagged : first;
}

std::vector<Camera*> Camera::All() {
  std::vector<Camera*> out = cameras();
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->seq_ < b->seq_;
  });
  return out;
}

Rect Camera::PixelRect() const {
  float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  return {viewport.x * w, viewport.y * h, viewport.width * w, viewport.height * h};
}

float Camera::Aspect() const {
  Rect r = PixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

float Camera::PixelsPerUnit() const {
  // The floor keeps the division finite when orthographicSize is zero or negative.
  float size = std::max(orthographicSize, 1e-4f);
  // The size covers half the height: 720 pixels with size 5 give 72 pixels per unit.
  return PixelRect().height / (2 * size);
}

Vec2 Camera::ViewSize() const { return {2 * orthographicSize * Aspect(), 2 * orthographicSize}; }

Affine2 Camera::WorldToScreenMatrix() const {
  Rect r = PixelRect();
  float ppu = PixelsPerUnit();
  Vec3 p = transform().Position();
  Vec2 c = r.Center();
  // The translation puts the camera's position at the viewport's centre. On a 1280 pixel wide
  // screen at 72 pixels per unit, a camera at x 1 gives an offset of 640 - 72 = 568, so world x 2
  // lands on 568 + 144 = 712.
  return {ppu, 0, 0, ppu, c.x - p.x * ppu, c.y - p.y * ppu};
}

Vec3 Camera::WorldToScreen(Vec3 world) const {
  Vec2 s = WorldToScreenMatrix().Apply(world.xy());
  return {s.x, s.y, world.z - transform().Position().z};
}

Vec3 Camera::ScreenToWorld(Vec3 screenPoint) const {
  Vec2 w = WorldToScreenMatrix().Inverse().Apply(screenPoint.xy());
  return {w.x, w.y, transform().Position().z + screenPoint.z};
}

Vec3 Camera::ScreenToViewport(Vec3 s) const {
  Rect r = PixelRect();
  return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vec3 Camera::ViewportToScreen(Vec3 v) const {
  Rect r = PixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Ray Camera::ScreenPointToRay(Vec3 s) const {
  // Screen z is replaced by 0 so the ray starts on the camera plane whatever s.z holds.
  Vec3 w = ScreenToWorld({s.x, s.y, 0});
  return {w, {0, 0, 1}};
}

}  // namespace Engine
