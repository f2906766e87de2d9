#include "events/PointerHitList.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "events/MouseEventProccessor.h"

namespace KivUtils::Events {

namespace {
// Boxes are widened a little so that a point on an edge, which the exact test counts, is not lost
// to rounding in the box.
constexpr float kSlack = 1e-4f;
}  // namespace

void PointerHitList::rankOf(Entry& e) {
  e.badLayer = false;
  e.layerNumber = 0;
  e.order = 0;
  if (!e.renderer) return;
  e.layerVersion = e.renderer->sortingLayerName.Version();
  e.orderVersion = e.renderer->sortingOrder.Version();
  e.order = e.renderer->sortingOrder;
  try {
    e.layerNumber = MouseEventProccessor::SortingLayerNumber(e.renderer->sortingLayerName);
  } catch (const std::runtime_error&) {
    e.badLayer = true;
  }
}

void PointerHitList::rebuild() {
  entries_.clear();
  for (Engine::Collider* c : Engine::Physics::Colliders()) {
    const Engine::SceneObject& o = c->Object();
    if (!FirstMouseEventSystem(o)) continue;
    Entry e;
    e.collider = c;
    e.renderer = o.Get<Engine::Renderer>();
    rankOf(e);
    entries_.push_back(e);
  }
  sort();
  colliderChanges_ = Engine::Physics::ColliderChanges();
  componentChanges_ = Engine::SceneObject::ComponentChanges();
  sortingChanges_ = Engine::Renderer::SortingChanges();
  built_ = true;
}

bool PointerHitList::rerank() {
  bool changed = false;
  for (Entry& e : entries_) {
    if (!e.renderer) continue;
    if (e.layerVersion == e.renderer->sortingLayerName.Version() && e.orderVersion == e.renderer->sortingOrder.Version())
      continue;
    rankOf(e);
    changed = true;
  }
  sortingChanges_ = Engine::Renderer::SortingChanges();
  return changed;
}

// Render order, topmost first: a renderer above none, then the layer's number, the order in the
// layer, and among equals the newest collider.
void PointerHitList::sort() {
  auto bad = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.badLayer; });
  ranked_ = static_cast<std::size_t>(bad - entries_.begin());
  std::sort(entries_.begin(), bad, [](const Entry& a, const Entry& b) {
    const bool ra = a.renderer != nullptr, rb = b.renderer != nullptr;
    if (ra != rb) return ra;
    if (a.layerNumber != b.layerNumber) return a.layerNumber > b.layerNumber;
    if (a.order != b.order) return a.order > b.order;
    return a.collider->Sequence() > b.collider->Sequence();
  });
  transformChanges_ = ~Engine::Transform::ChangeCount();  // the boxes follow the new order
}

void PointerHitList::refreshBoxes() {
  boxes_.resize(entries_.size());
  all_ = {0, 0, -1, -1};
  bool any = false;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Engine::Rect r = entries_[i].collider->Bounds();
    Box& b = boxes_[i];
    if (r.width <= 0 && r.height <= 0) {
      b = {0, 0, -1, -1};  // holds nothing
      continue;
    }
    b = {r.x - kSlack, r.y - kSlack, r.x + r.width + kSlack, r.y + r.height + kSlack};
    if (!any) {
      all_ = b;
      any = true;
    } else {
      all_ = {std::min(all_.x0, b.x0), std::min(all_.y0, b.y0), std::max(all_.x1, b.x1), std::max(all_.y1, b.y1)};
    }
  }
  transformChanges_ = Engine::Transform::ChangeCount();
}

Engine::Collider* PointerHitList::Hit(Engine::Vec2 p) {
  if (!built_ || colliderChanges_ != Engine::Physics::ColliderChanges() ||
      componentChanges_ != Engine::SceneObject::ComponentChanges()) {
    rebuild();
  } else if (sortingChanges_ != Engine::Renderer::SortingChanges() && rerank()) {
    sort();
  }
  Engine::Physics::SyncTransforms();  // the shapes where their objects are now
  if (transformChanges_ != Engine::Transform::ChangeCount()) refreshBoxes();
  if (p.x < all_.x0 || p.x > all_.x1 || p.y < all_.y0 || p.y > all_.y1) return nullptr;
  for (std::size_t i = ranked_; i < entries_.size(); ++i) {
    const Box& b = boxes_[i];
    if (p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1 && entries_[i].collider->OverlapPoint(p))
      throw std::runtime_error("Wrong sortingLayerName format: " + entries_[i].renderer->sortingLayerName.get());
  }
  const Box* box = boxes_.data();
  for (std::size_t i = 0; i < ranked_; ++i) {
    const Box& b = box[i];
    if (p.x < b.x0 || p.x > b.x1 || p.y < b.y0 || p.y > b.y1) continue;
    if (entries_[i].collider->OverlapPoint(p)) return entries_[i].collider;
  }
  return nullptr;
}

}  // namespace KivUtils::Events
