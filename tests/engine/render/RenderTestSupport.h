#pragma once
#include <memory>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Window.h"

namespace Engine::Testing {

// A solid square picture of `pixels` side.
inline std::shared_ptr<Sprite> SolidSprite(Color c, int pixels = 10, float pixelsPerUnit = 10) {
  Image img;
  img.width = img.height = pixels;
  auto b = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
  img.pixels.assign(static_cast<std::size_t>(pixels) * pixels, b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24));
  auto tex = Texture::FromImage(img);
  return Sprite::Create(tex, {0, 0, static_cast<float>(pixels), static_cast<float>(pixels)}, {0.5f, 0.5f}, pixelsPerUnit);
}

// A hidden window of the given size, closed again at the end of the test.
struct HiddenWindow {
  HiddenWindow(int w, int h) {
    Window::Options o;
    o.hidden = true;
    o.width = w;
    o.height = h;
    ok = Window::Open(o);
  }
  ~HiddenWindow() { Window::Close(); }
  bool ok = false;
};

// A camera at the origin showing `halfHeight` world units above and below the centre.
inline Camera* MakeCamera(float halfHeight, Color background = Color::Black()) {
  SceneObject* o = World::Create("Main Camera");
  o->SetTag("MainCamera");
  auto* c = o->Add<Camera>();
  c->orthographicSize = halfHeight;
  c->backgroundColor = background;
  return c;
}

struct Rgb {
  int r, g, b;
};
inline Rgb PixelAt(const Image& img, int x, int yFromTop) {
  auto p = img.At(x, yFromTop);
  return {Image::R(p), Image::G(p), Image::B(p)};
}

}  // namespace Engine::Testing
