#pragma once
#include "engine/core/Math.h"

namespace KivUtils::Interface {

// Where a touch area lies over a spread, in the magazine scene's world units: left and bottom
// edges, size, and the position the authoring tool recorded (not used by the reader).
class AreaRect {
 public:
  AreaRect(float x_, float y_, float width_, float height_, Engine::Vec3 position_)
      : x(x_), y(y_), width(width_), height(height_), position(position_) {}
  float x;
  float y;
  float width;
  float height;
  Engine::Vec3 position;
};

}  // namespace KivUtils::Interface
