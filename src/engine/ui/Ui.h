#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class SceneObject;
class Renderer;

// What the UI knows about a screen point, for the world's pointer handling: which UI element is
// on top there, and whether the UI takes the point away from the world.
class Ui {
 public:
  // The topmost UI element catching pointer rays at the point (pixels, y up); null if none.
  static SceneObject* ElementAt(Vec2 screen);
  static bool BlocksPointer(Vec2 screen) { return ElementAt(screen) != nullptr; }
  // World renderers under the point through the main camera, topmost first; none when a UI
  // element is hit first.
  static std::vector<Renderer*> WorldRenderersAt(Vec2 screen);
  // The control being pressed, if any.
  static SceneObject* PressedElement();
  // Adds the UI's pointer step to the Input phase (automatic with the first canvas).
  static void Install();
};

}  // namespace Engine
