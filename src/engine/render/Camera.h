#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Fields.h"

namespace Engine {

// The drawable area in pixels: the window's, or a fixed size when no window is open (tests).
// Screen points are pixels with the origin at the bottom-left corner and y pointing up.
class Screen {
 public:
  static int Width();
  static int Height();
  static void SetSizeWithoutWindow(int width, int height);  // default 1280 × 720
};

struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};
  Vec3 At(float distance) const { return origin + direction * distance; }
};

// Orthographic 2D camera: it looks along +z at its x/y position and shows orthographicSize world
// units from its centre to the top edge of its viewport. viewport is normalised (0…1, from the
// bottom-left of the screen). Cameras draw in depth order; each fills its viewport first.
class Camera : public Component {
 public:
  float orthographicSize = 5;
  Rect viewport{0, 0, 1, 1};
  Color backgroundColor{0.08f, 0.09f, 0.12f, 1};
  bool clearViewport = true;
  int depth = 0;

  static void Describe(Fields<Camera>& f) {
    f("orthographicSize", &Camera::orthographicSize)("viewport", &Camera::viewport)(
        "backgroundColor", &Camera::backgroundColor)("clearViewport", &Camera::clearViewport)("depth", &Camera::depth);
  }

  // The camera of the object tagged "MainCamera", else the first enabled camera; null if none.
  static Camera* Main();
  // Enabled cameras in drawing order (depth, then age).
  static std::vector<Camera*> All();

  Rect PixelRect() const;          // viewport in screen pixels
  float Aspect() const;            // viewport width / height
  float PixelsPerUnit() const;     // screen pixels per world unit
  Vec2 ViewSize() const;           // world units shown (width, height)

  Vec3 WorldToScreen(Vec3 world) const;   // z: world z minus camera z
  Vec3 ScreenToWorld(Vec3 screen) const;  // z: camera z plus screen z
  Vec3 ScreenToViewport(Vec3 screen) const;
  Vec3 ViewportToScreen(Vec3 viewportPoint) const;
  // A ray from the camera plane through the screen point, looking along +z.
  Ray ScreenPointToRay(Vec3 screen) const;
  // World x/y to screen pixels (y up), as one affine map.
  Affine2 WorldToScreenMatrix() const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  std::uint64_t seq_ = 0;
};

}  // namespace Engine
