#pragma once
#include <string>

#include "engine/core/Math.h"

namespace KivUtils::GameUtil {

// A place in a grid: x is the row (0 at the top), y the column (0 at the left).
class GridPoint {
 public:
  int x = 0;
  int y = 0;

  GridPoint() = default;
  GridPoint(int x_, int y_) : x(x_), y(y_) {}
  static GridPoint Zero() { return {0, 0}; }

  std::string ToString() const { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
  std::string ToString(bool raw) const { return raw ? std::to_string(x) + "," + std::to_string(y) : ToString(); }
  // "x,y"; text without a comma or with parts that are not whole numbers throws
  // std::invalid_argument.
  static GridPoint parseRaw(const std::string& raw);

  GridPoint operator+(const GridPoint& o) const { return {x + o.x, y + o.y}; }
  GridPoint operator-(const GridPoint& o) const { return {x - o.x, y - o.y}; }
  bool operator==(const GridPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const GridPoint& o) const { return !(*this == o); }
  // False for an absent point.
  bool Equals(const GridPoint* o) const { return o && *this == *o; }
  Engine::Vec2 ToVector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
  explicit operator Engine::Vec2() const { return ToVector2(); }
};

// Two absent points are equal, an absent and a present one are not.
inline bool SamePoint(const GridPoint* a, const GridPoint* b) { return a == b || (a && b && *a == *b); }

}  // namespace KivUtils::GameUtil
