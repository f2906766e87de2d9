/*
 * Finds an object's screen position by asking a list of rules in priority order until one answers.
 * The rule for world objects adds itself at start-up.
 */
#include "engine/render/ScreenPoints.h"

#include <algorithm>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace Engine {
namespace {
struct Entry {
  ScreenPoints::Locator fn;
  int priority;
};
// Created on first use, so rules can be added during static initialization in whatever order files
// start.
std::vector<Entry>& entries() {
  static std::vector<Entry> e;
  return e;
}

const bool worldRule = [] {
  ScreenPoints::Add([](SceneObject& o) -> std::optional<Vec2> {
    Camera* cam = Camera::Main();
    if (!cam) return std::nullopt;
    if (auto* r = o.Get<Renderer>()) return cam->WorldToScreen(r->Bounds().center).xy();
    return cam->WorldToScreen(o.transform.Position()).xy();
  }, 0);
  return true;
}();
}  // namespace

void ScreenPoints::Add(Locator locator, int priority) {
  auto& e = entries();
  e.push_back({std::move(locator), priority});
  // Stable, so rules of equal priority keep the order they were added in.
  std::stable_sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) { return a.priority > b.priority; });
}

std::optional<Vec2> ScreenPoints::Of(SceneObject& object) {
  for (auto& e : entries())
    if (auto p = e.fn(object)) return p;
  return std::nullopt;
}

}  // namespace Engine
