#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {
class Collider;
class Renderer;
}  // namespace Engine

namespace KivUtils::Events {

// The colliders that take pointer events (an event component on their object), in the order they
// are drawn, topmost first, each with its world box. A point is tested top-down and the first
// exact hit wins, so a tap costs what lies above the collider it reaches, not every collider under
// it. The order is made again only when colliders come or go, components change, or a renderer's
// sorting layer or order changes; the boxes when something moved.
class PointerHitList {
 public:
  // The topmost pointer collider holding the world point, or null. Throws when one under the point
  // sits on a sorting layer whose name carries no number.
  Engine::Collider* Hit(Engine::Vec2 point);

 private:
  struct Box {
    float x0, y0, x1, y1;
  };
  struct Entry {
    Engine::Collider* collider = nullptr;
    std::uint64_t sequence = 0;
    Engine::Renderer* renderer = nullptr;  // the object's renderer, if any
    std::uint32_t layerVersion = 0;
    std::uint32_t orderVersion = 0;
    int layerNumber = 0;
    int order = 0;
    bool badLayer = false;  // a layer name without a number: never ranked, fails the hit test
    bool changed = false;
    Box box{0, 0, -1, -1};
  };

  void rebuild();
  void rerank();
  void ordered();  // after entries_ changed order
  void refreshBoxes();
  static void rankOf(Entry& e);
  static bool above(const Entry& a, const Entry& b);

  std::vector<Entry> entries_;  // ranked ones topmost first, then those on a bad layer
  std::size_t ranked_ = 0;
  std::vector<Box> boxes_;  // entries_' boxes, same order, packed for the walk
  Box all_{0, 0, -1, -1};   // around every box
  std::uint64_t colliderChanges_ = 0;
  std::uint64_t componentChanges_ = 0;
  std::uint64_t sortingChanges_ = 0;
  std::uint64_t transformChanges_ = ~std::uint64_t{0};
  bool built_ = false;
};

}  // namespace KivUtils::Events
