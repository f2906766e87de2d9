#pragma once
#include <functional>
#include <optional>

#include "engine/core/Math.h"

namespace Engine {

class SceneObject;

// Where an object shows on screen (pixels from the bottom-left), for tapping it in tests and
// scripts. Render answers for world renderers through the main camera; the UI adds its own rule
// for elements on canvases, which goes first.
class ScreenPoints {
 public:
  using Locator = std::function<std::optional<Vec2>(SceneObject& object)>;
  // Higher priority asks first.
  static void Add(Locator locator, int priority = 0);
  static std::optional<Vec2> Of(SceneObject& object);
};

}  // namespace Engine
