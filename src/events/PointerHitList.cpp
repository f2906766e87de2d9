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

// Render order, topmost first: a renderer above none, then the layer's number, the order in the
// layer, and among equals the newest collider. Those on a layer without a number come last.
bool PointerHitList::above(const Entry& a, const Entry& b) {
  if (a.badLayer != b.badLayer) return b.badLayer;
  const bool ra = a.renderer != nullptr, rb = b.renderer != nullptr;
  if (ra != rb) return ra;
  if (a.layerNumber != b.layerNumber) return a.layerNumber > b.layerNumber;
  if (a.order != b.order) return a.order > b.order;
  return a.sequence > b.sequence;
}

void PointerHitList::rebuild() {
  entries_.clear();
  for (Engine::Collider* c : Engine::Physics::Colliders()) {
    const Engine::SceneObject& o = c->Object();
    if (!FirstMouseEventSystem(o)) continue;
    Entry e;
    e.collider = c;
    e.sequence = c->Sequence();
    e.renderer = o.Get<Engine::Renderer>();
    rankOf(e);
    entries_.push_back(e);
  }
  std::sort(entries_.begin(), entries_.end(), above);
  colliderChanges_ = Engine::Physics::ColliderChanges();
  componentChanges_ = Engine::SceneObject::ComponentChanges();
  sortingChanges_ = Engine::Renderer::SortingChanges();
  built_ = true;
  transformChanges_ = ~Engine::Transform::ChangeCount();  // new entries have no boxes yet
  ordered();
}

// A few renderers changed layer or order: the entries that did not stay in order among
// themselves, the changed ones are sorted apart and merged back in.
void PointerHitList::rerank() {
  sortingChanges_ = Engine::Renderer::SortingChanges();
  bool any = false;
  for (Entry& e : entries_) {
    e.changed = e.renderer && (e.layerVersion != e.renderer->sortingLayerName.Version() ||
                               e.orderVersion != e.renderer->sortingOrder.Version());
    if (e.changed) {
      rankOf(e);
      any = true;
    }
  }
  if (!any) return;
  auto moved = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.changed; });
  std::sort(moved, entries_.end(), above);
  std::inplace_merge(entries_.begin(), moved, entries_.end(), above);
  ordered();
}

void PointerHitList::ordered() {
  ranked_ = 0;
  while (ranked_ < entries_.size() && !entries_[ranked_].badLayer) ++ranked_;
  boxes_.resize(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) boxes_[i] = entries_[i].box;
}

void PointerHitList::refreshBoxes() {
  boxes_.resize(entries_.size());
  all_ = {0, 0, -1, -1};
  bool any = false;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Engine::Rect r = entries_[i].collider->Bounds();
    Box& b = entries_[i].box;
    if (r.width <= 0 && r.height <= 0) {
      b = {0, 0, -1, -1};  // holds nothing
    } else {
      b = {r.x - kSlack, r.y - kSlack, r.x + r.width + kSlack, r.y + r.height + kSlack};
      if (!any) {
        all_ = b;
        any = true;
      } else {
        all_ = {std::min(all_.x0, b.x0), std::min(all_.y0, b.y0), std::max(all_.x1, b.x1), std::max(all_.y1, b.y1)};
      }
    }
    boxes_[i] = b;
  }
  transformChanges_ = Engine::Transform::ChangeCount();
}

Engine::Collider* PointerHitList::Hit(Engine::Vec2 p) {
  if (!built_ || colliderChanges_ != Engine::Physics::ColliderChanges() ||
      componentChanges_ != Engine::SceneObject::ComponentChanges()) {
    rebuild();
  } else if (sortingChanges_ != Engine::Renderer::SortingChanges()) {
    rerank();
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
