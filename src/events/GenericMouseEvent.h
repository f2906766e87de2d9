/*
 * Receives pointer events from the processor, may turn a click into a double click, and raises the
 * result with a target looked up once at creation. OnCreate must have run before dispatchMouse has
 * a target to hand out. The hover flag is just stored here; the processor sets it.
 */
#pragma once
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Fields.h"
#include "engine/time/Clock.h"
#include "events/MouseEventProccessor.h"

namespace KivUtils::Events {

// A pointer-event component: subscribers get (target, event type), where the target is the
// object itself or the T component on it. With hasDoubleClick a CLICK within 0.5 s of the
// remembered first click comes as DOUBLE_CLICK.
template <typename T>
class GenericMouseEvent : public Engine::Component, public IMouseEventSystem {
 public:
  static constexpr float DOUBLE_CLICK_DELAY = 0.5f;
  template <typename U>
  using MouseDelegate = void(U*, MouseEventType);
  Engine::Event<T*, MouseEventType> MouseEvent;

  bool hasDoubleClick = false;

  static void Describe(Engine::Fields<GenericMouseEvent>& f) { f("hasDoubleClick", &GenericMouseEvent::hasDoubleClick); }

  bool entered() const override { return _entered; }
  void entered(bool value) override { _entered = value; }
  bool canProces() const override { return _canProces; }

  void dispatchMouse(MouseEventType type) override {
    if (!MouseEventProccessor::Instance()->captureEvents() || !IsActiveAndEnabled()) return;
    // The first click is remembered and sent as CLICK. With clicks at 1.0, 1.3 and 1.6 s the
    // second comes as DOUBLE_CLICK and leaves lastClick at 1.0, so the third is 0.6 s away, comes
    // as CLICK and becomes the new reference. The small tolerance lets a gap of exactly 0.5 s
    // count despite float rounding.
    if (type == MouseEventType::CLICK && hasDoubleClick) {
      const float now = static_cast<float>(Engine::Clock::Time());
      if (!clickedOnce) {
        clickedOnce = true;
        lastClick = now;
      } else if (now - lastClick <= DOUBLE_CLICK_DELAY + 1e-5f) {
        type = MouseEventType::DOUBLE_CLICK;
      } else {
        lastClick = now;
      }
    }
    if (MouseEvent.HasSubscribers() && !IsDestroying()) MouseEvent.Raise(actualTarget.Get(), type);
  }

  void RemoveAllListeners() { MouseEvent.Clear(); }
  Engine::Collider* Collider() const { return spriteCollider.Get(); }
  T* Target() const { return actualTarget.Get(); }

 protected:
  void OnCreate() override {
    // Called for its side effect: the processor must exist for pointer events to arrive.
    MouseEventProccessor::Instance();
    spriteCollider = Get<Engine::Collider>();
    if (!spriteCollider) Engine::Log::Warning("2D Collider not found(" + Object().Name() + ")!");
    if constexpr (std::is_same_v<T, Engine::SceneObject>) {
      actualTarget = &Object();
    } else {
      actualTarget = Get<T>();
    }
  }
  // The processor asks canProces before delivering, so a destroyed component gets no more events
  // from it.
  void OnDestroyed() override { _canProces = false; }

 private:
  bool _entered = false;
  bool _canProces = true;
  Engine::Handle<Engine::Collider> spriteCollider;
  Engine::Handle<T> actualTarget;
  float lastClick = 0;
  bool clickedOnce = false;
};

}  // namespace KivUtils::Events
