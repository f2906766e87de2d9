#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "events/MouseEventType.h"
#include "events/PointerHitList.h"

namespace KivUtils::Events {

// Turns the pointer into events on scene objects: each frame with a touch (or mouse button 0)
// it hit-tests the 2D colliders under the pointer, picks the one drawn on top, and delivers
// DOWN, UP and CLICK (and, with hover processing on, PRESSED, ENTER, OVER and EXIT) to the
// pointer-event components of its object. UI elements under the pointer keep it from the world.
class MouseEventProccessor : public Engine::Component {
 public:
  using MouseEventFilterDelegate = std::function<bool(IMouseEventSystem*)>;

  bool captureMouseMouveEvents = false;

  // Made on first use on the object "MOUSE_EVENT_PROCCESSOR" of the current scene.
  static MouseEventProccessor* Instance();
  static bool HasInstance() { return _instance != nullptr; }

  bool captureEvents() const { return _captureEvents; }
  void captureEvents(bool value);
  const MouseEventFilterDelegate& MouseEventFilter() const { return _MouseEventFilter; }
  void MouseEventFilter(MouseEventFilterDelegate filter);

  // One frame of processing at a screen position (pixels from the bottom-left).
  void CheckPosition(Engine::Vec3 position, const Engine::Touch* touch = nullptr);
  void dispatchOnSceneObject(Engine::SceneObject* target, MouseEventType mouseEventType);

  // The collider with an event component drawn on top at the screen point (null if none): the
  // processor's hit test, for tools and tests. Throws on a sorting layer without a number.
  Engine::Collider* HitTest(Engine::Vec3 position);
  // The sorting layer's stacking number: -1 for "Default", else the first digits of its name.
  static int SortingLayerNumber(const std::string& name);

 protected:
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  bool _captureEvents = true;
  // Whether the press now under way began here (capture on, no UI element over it). A tap that
  // began on an overlay, or while capture was off, gives no UP or CLICK in the world even when
  // the overlay closes and capture comes back before the finger lifts.
  bool pressOwned_ = false;
  MouseEventFilterDelegate _MouseEventFilter;
  Engine::Handle<Engine::Component> lastHit;
  PointerHitList hits_;
  static inline MouseEventProccessor* _instance = nullptr;
};

// The first pointer-event component of an object, if any.
IMouseEventSystem* FirstMouseEventSystem(const Engine::SceneObject& object);

}  // namespace KivUtils::Events
