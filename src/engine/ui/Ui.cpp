/*
 * Finds what lies under the pointer and drives the controls with it. Step, run in the Input phase,
 * reads mouse or touch, asks ElementAt for the topmost element, climbs from there to a control,
 * and then handles hover, press, drag, release and wheel in that order. The hit search mirrors the
 * drawing walk in reverse, so the two must agree on order, clipping and skipped objects. The
 * pressed and hovered controls are kept between steps in one shared State.
 */
#include "engine/ui/Ui.h"

#include <algorithm>
#include <optional>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/ScreenPoints.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/Loop.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Controls.h"

namespace Engine {

// Must stay directly in Engine: UiSelectable names it as a friend, and a class of this name in the
// unnamed namespace would be a different one without access to the private flags.
class UiEvents {
 public:
  static void Step();
  static void SetPressed(UiSelectable* s, bool on) { s->pressed_ = on; }
  static void SetHovered(UiSelectable* s, bool on) { s->hovered_ = on; }
};

namespace {

// The controls are held by Handle, and each use checks Get() for null, as there may be no control
// or it may be gone by the next step.
struct State {
  bool installed = false;
  Handle<UiSelectable> pressed;
  Handle<UiSelectable> hovered;
};
State& st() {
  static State s;
  return s;
}

// Controls do not catch rays themselves: a button needs a graphic or label with raycastTarget on
// it or below it.
bool catchesRays(const Component& c) {
  if (!c.IsEnabled()) return false;
  if (auto* g = dynamic_cast<const UiGraphic*>(&c)) return g->raycastTarget;
  if (auto* t = dynamic_cast<const TextLabel*>(&c)) return t->raycastTarget;
  return false;
}

bool inside(const Affine2& toScreen, Rect r, Vec2 screen) {
  // Bringing the point into the element's space tests the real rectangle of a rotated element, not
  // its bounding box.
  Vec2 p = toScreen.Inverse().Apply(screen);
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// Last hit in drawing order below o (o included), within the clip rectangles met on the way.
SceneObject* hitTree(const Canvas& cv, SceneObject& o, Vec2 screen, const Affine2& canvasToScreen) {
  if (!o.ActiveSelf() || o.IsDestroying()) return nullptr;
  if (auto* scroll = o.Get<UiScrollView>(); scroll && scroll->IsEnabled()) {
    const SceneObject& vp = scroll->viewport ? scroll->viewport->Object() : o;
    // The same rectangle that drawTree clips to, so content scrolled out of sight cannot be hit.
    if (!cv.ElementScreenRect(vp).Contains(screen)) {
      // Outside the viewport only the scroll view's own graphic can be hit.
      for (const auto& c : o.Components())
        if (catchesRays(*c) && inside(canvasToScreen * cv.ElementToCanvas(o), cv.ElementRect(o), screen)) return &o;
      return nullptr;
    }
  }
  // Children come before the object's own graphics, and last before first, because drawing runs in
  // the opposite order; the first hit is thus the topmost.
  for (auto it = o.Children().rbegin(); it != o.Children().rend(); ++it) {
    // ElementAt tests nested canvases on their own, in their own sorting place.
    if ((*it)->Get<Canvas>()) continue;
    if (SceneObject* h = hitTree(cv, **it, screen, canvasToScreen)) return h;
  }
  for (const auto& c : o.Components())
    if (catchesRays(*c) && inside(canvasToScreen * cv.ElementToCanvas(o), cv.ElementRect(o), screen)) return &o;
  return nullptr;
}

UiSelectable* selectableFor(SceneObject* o) {
  for (; o; o = o->Parent()) {
    for (auto* s : o->GetAll<UiSelectable>())
      if (s->IsInteractable()) return s;
    // Checked after the object's own controls, so one on the canvas object still counts, but the
    // climb does not enter an outer canvas.
    if (o->Get<Canvas>()) break;
  }
  return nullptr;
}

// Goes through all canvases again before drawing, so labels added since the last run are claimed
// too.
void claimLabels() {
  for (Canvas* c : Canvas::All())
    for (TextLabel* t : c->Object().GetAllInChildren<TextLabel>(true)) t->SetClaimed(true);
}

}  // namespace

SceneObject* Ui::ElementAt(Vec2 screen) {
  std::vector<Canvas*> list = Canvas::All();
  // Top first: overlays above the rest, then by layer and order.
  std::stable_sort(list.begin(), list.end(), [](Canvas* a, Canvas* b) {
    // Returns true when a belongs in front, so larger values come first: order 5 is searched
    // before order 2 on the same layer.
    if (a->IsScreenOverlay() != b->IsScreenOverlay()) return a->IsScreenOverlay();
    if (a->DrawLayerIndex() != b->DrawLayerIndex()) return a->DrawLayerIndex() > b->DrawLayerIndex();
    if (a->DrawOrder() != b->DrawOrder()) return a->DrawOrder() > b->DrawOrder();
    return a->drawSequence > b->drawSequence;
  });
  for (Canvas* c : list)
    if (SceneObject* h = hitTree(*c, c->Object(), screen, c->CanvasToScreen())) return h;
  return nullptr;
}

std::vector<Renderer*> Ui::WorldRenderersAt(Vec2 screen) {
  std::vector<Renderer*> out;
  if (ElementAt(screen)) return out;
  Camera* cam = Camera::Main();
  if (!cam) return out;
  Vec2 w = cam->ScreenToWorld({screen.x, screen.y, 0}).xy();
  // Tests the bounds, not the drawn shape, so a point in an empty corner of a renderer's box
  // counts as a hit.
  for (Renderer* r : World::FindComponents<Renderer>())
    if (r->IsVisible() && r->Bounds().Contains(w)) out.push_back(r);
  std::stable_sort(out.begin(), out.end(), [](Renderer* a, Renderer* b) {
    if (a->SortingLayerIndex() != b->SortingLayerIndex()) return a->SortingLayerIndex() > b->SortingLayerIndex();
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
    return a->drawSequence > b->drawSequence;
  });
  return out;
}

SceneObject* Ui::PressedElement() {
  UiSelectable* p = st().pressed.Get();
  return p ? &p->Object() : nullptr;
}

void UiEvents::Step() {
  State& s = st();
  Vec2 p = Input::PointerPosition().xy();
  bool down = Input::ButtonDown(0), up = Input::ButtonUp(0), held = Input::ButtonHeld(0);
  if (Input::TouchCount() > 0 && Input::GetTouch(0).fingerId != -1) {
    const Touch& t = Input::GetTouch(0);
    p = t.position;
    down = t.phase == TouchPhase::Began;
    up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
    // A touch that has just begun is both down and held; the else-if below keeps it from also
    // sending a drag in that step.
    held = !up;
  }
  SceneObject* hit = Canvas::All().empty() ? nullptr : Ui::ElementAt(p);
  UiSelectable* target = selectableFor(hit);

  UiSelectable* hovered = s.hovered.Get();
  if (hovered != target) {
    if (hovered) SetHovered(hovered, false);
    if (target) SetHovered(target, true);
    s.hovered = target;
  }
  if (down) {
    // Ends editing elsewhere before the new control gets PointerDown, so onEndEdit handlers run
    // first. Tapping the focused field again keeps its focus.
    for (UiTextField* f : World::FindComponents<UiTextField>())
      if (f->IsFocused() && f != target) f->EndEdit();
    if (UiSelectable* old = s.pressed.Get()) SetPressed(old, false);
    s.pressed = target;
    if (target) {
      SetPressed(target, true);
      target->PointerDown(p);
    }
  } else if (held) {
    // Goes to the control that was pressed, not the one under the pointer, so a slider keeps
    // following beyond its edges.
    if (UiSelectable* pr = s.pressed.Get()) pr->PointerDrag(p);
  }
  // Not an else branch: a quick click can have down and up in the same step.
  if (up) {
    if (UiSelectable* pr = s.pressed.Get()) {
      bool over = pr == target;
      SetPressed(pr, false);
      // Reset before the callbacks, so PressedElement() is already null inside PointerUp and click
      // handlers.
      s.pressed.Reset();
      pr->PointerUp(p, over);
      // A click needs the release over the same control. Interactability is checked again because
      // PointerUp may have changed it.
      if (over && !Input::PointerCancelled() && pr->IsInteractable()) pr->PointerClick(p);
    }
  }
  if (float wheel = Input::ScrollDelta(); wheel != 0 && hit) {
    for (SceneObject* o = hit; o; o = o->Parent()) {
      if (auto* sv = o->Get<UiScrollView>()) {
        // A wheel value of -1 with wheelStep 60 raises the content by 60 units and reveals what is
        // below. The break leaves outer scroll views alone, even when this one is at its end.
        sv->ScrollBy({0, -wheel * sv->wheelStep});
        break;
      }
    }
  }
}

void Ui::Install() {
  State& s = st();
  // A second registration would run Step twice per frame and so handle each press and release
  // twice.
  if (s.installed) return;
  s.installed = true;
  // After input (-90): controls see this frame's presses before any component runs.
  Loop::AddSystem(LoopPhase::Input, "ui pointer", [] { UiEvents::Step(); }, -80);
  FrameRenderer::AddPreDrawHook(claimLabels);
  ScreenPoints::Add([](SceneObject& o) -> std::optional<Vec2> {
    Canvas* c = Canvas::Of(o);
    // The canvas object itself gets no point from here; objects below it report the centre of
    // their screen box.
    if (!c || &c->Object() == &o) return std::nullopt;
    return c->ElementScreenRect(o).Center();
  }, 10);
}

}  // namespace Engine
