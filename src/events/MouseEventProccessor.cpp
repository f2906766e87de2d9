/*
 * Reduces mouse or touch to one MouseState per frame, finds the collider on top and sends events
 * to the components of its object. OnFrame picks the source and calls CheckPosition, which handles
 * press, release, held and hover in that order, testing for a hit anew each time because handlers
 * may have changed the scene. The state carried between frames is pressOwned_, which ties a
 * release to its press, and lastHit, the component last hovered.
 */
#include "events/MouseEventProccessor.h"

#include <cctype>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Ui.h"
#include "events/MouseEventSystem.h"
#include "visual/KIVCam.h"

KIV_COMPONENT(KivUtils::Events::MouseEventProccessor);
KIV_COMPONENT(KivUtils::Events::MouseEventSystem);
KIV_COMPONENT(KivUtils::Events::SpriteMouseEvent);
KIV_COMPONENT(KivUtils::Events::SequenceMouseEvent);
KIV_COMPONENT(KivUtils::Events::NumberDisplayMouseEvent);

namespace KivUtils::Events {

using Engine::Collider;
using Engine::Input;
using Engine::SceneObject;

// ---- pointer state ----

MouseState MouseState::CreateFromInput() {
  MouseState s;
  s.Button0Up = Input::ButtonUp(0);
  s.Button1Up = Input::ButtonUp(1);
  s.Button2Up = Input::ButtonUp(2);
  s.Button0Down = Input::ButtonDown(0);
  s.Button1Down = Input::ButtonDown(1);
  s.Button2Down = Input::ButtonDown(2);
  s.Button0Pressed = Input::ButtonHeld(0);
  s.Button1Pressed = Input::ButtonHeld(1);
  s.Button2Pressed = Input::ButtonHeld(2);
  s.Position = Input::PointerPosition();
  return s;
}

MouseState MouseState::CreateFromTouch(const Engine::Touch& touch) {
  using Engine::TouchPhase;
  MouseState s;
  s.Button0Down = touch.phase == TouchPhase::Began;
  s.Button0Up = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled;
  // Began counts as held too, so a new touch is down and held in the same frame.
  s.Button0Pressed = touch.phase == TouchPhase::Began || touch.phase == TouchPhase::Moved ||
                     touch.phase == TouchPhase::Stationary;
  s.Position = {touch.position.x, touch.position.y, 0};
  s.IsTouch = true;
  return s;
}

// ---- the processor ----

MouseEventProccessor* MouseEventProccessor::Instance() {
  if (!_instance) _instance = Engine::World::Create("MOUSE_EVENT_PROCCESSOR")->Add<MouseEventProccessor>();
  return _instance;
}

void MouseEventProccessor::OnDestroyed() {
  if (_instance == this) _instance = nullptr;
}

void MouseEventProccessor::captureEvents(bool value) {
  Engine::Log::Info(std::string("Setting captureEvents to: ") + (value ? "True" : "False"));
  _captureEvents = value;
}

// An empty filter removes the current one. A set filter is asked once per receiving component and
// rejects it by returning false.
void MouseEventProccessor::MouseEventFilter(MouseEventFilterDelegate filter) {
  if (filter) Engine::Log::Warning("Adding mouse event filter, make sure to un-set this when done!");
  _MouseEventFilter = std::move(filter);
}

IMouseEventSystem* FirstMouseEventSystem(const SceneObject& object) {
  for (const auto& c : object.Components())
    if (auto* m = dynamic_cast<IMouseEventSystem*>(c.get())) return m;
  return nullptr;
}

// Reads the first run of digits: "Layer12b3" gives 12. A name without digits throws, except
// "Default".
int MouseEventProccessor::SortingLayerNumber(const std::string& name) {
  if (name == "Default") return -1;
  std::size_t i = 0;
  while (i < name.size() && !std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
  if (i == name.size()) throw std::runtime_error("Wrong sortingLayerName format: " + name);
  long long v = 0;
  // Stopping once v reaches 100000000 bounds the result by 999999999, which fits an int.
  for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && v < 100000000; ++i) v = v * 10 + (name[i] - '0');
  return static_cast<int>(v);
}

Collider* MouseEventProccessor::HitTest(Engine::Vec3 position) {
  Engine::Camera* cam = Engine::Camera::Main();
  if (!cam) return nullptr;
  if (Engine::Ui::BlocksPointer(position.xy())) return nullptr;  // the UI is on top of the world
  // Only colliders with an event component take part: one without sorts below them all and
  // receives nothing, so it is never the object a pointer event goes to.
  return hits_.Hit(cam->ScreenToWorld(position).xy());
}

void MouseEventProccessor::dispatchOnSceneObject(SceneObject* target, MouseEventType type) {
  if (!target) return;
  Engine::Handle<SceneObject> guard(target);
  // Receivers are collected as handles first, because a handler may add, remove or destroy
  // components while events go out. Once the object itself is gone, the rest are skipped.
  std::vector<Engine::Handle<Engine::Component>> receivers;
  for (const auto& c : target->Components())
    if (dynamic_cast<IMouseEventSystem*>(c.get())) receivers.emplace_back(c.get());
  for (auto& h : receivers) {
    Engine::Component* c = h.Get();
    if (!c || !guard) continue;
    auto* m = dynamic_cast<IMouseEventSystem*>(c);
    if (_MouseEventFilter && !_MouseEventFilter(m)) continue;
    if (m->canProces() && c->IsEnabled()) m->dispatchMouse(type);
  }
}

void MouseEventProccessor::CheckPosition(Engine::Vec3 position, const Engine::Touch* touch) {
  const MouseState state = touch ? MouseState::CreateFromTouch(*touch) : MouseState::CreateFromInput();
  bool delivered = false;
  if (state.Button0Down) {
    pressOwned_ = _captureEvents && !Engine::Ui::BlocksPointer(position.xy());
    if (Collider* hit = HitTest(position)) {
      dispatchOnSceneObject(&hit->Object(), MouseEventType::DOWN);
      delivered = true;
    }
  }
  if (state.Button0Up) {
    // Read and cleared before any handler runs, so one press gives at most one release.
    const bool owned = pressOwned_;
    pressOwned_ = false;
    if (Collider* hit = owned ? HitTest(position) : nullptr) {
      // The UP handler may destroy the object; the handle then yields null and CLICK goes nowhere.
      Engine::Handle<SceneObject> target(&hit->Object());
      dispatchOnSceneObject(target.Get(), MouseEventType::UP);
      dispatchOnSceneObject(target.Get(), MouseEventType::CLICK);
      delivered = true;
    }
  }
  if (!captureMouseMouveEvents) return;
  // A frame that delivered DOWN or UP sends no PRESSED, so for a hit object PRESSED starts on the
  // frame after DOWN.
  if (state.Button0Pressed && !delivered) {
    if (Collider* hit = HitTest(position)) dispatchOnSceneObject(&hit->Object(), MouseEventType::PRESSED);
  }

  Collider* hit = HitTest(position);
  // Hover is tracked by the first event component of an object, which stands for the whole object
  // here.
  Engine::Component* hitEvent = nullptr;
  if (hit)
    if (IMouseEventSystem* e = FirstMouseEventSystem(hit->Object())) hitEvent = dynamic_cast<Engine::Component*>(e);
  Engine::Component* last = lastHit.Get();
  auto* lastSystem = last ? dynamic_cast<IMouseEventSystem*>(last) : nullptr;
  if (hitEvent) {
    if (lastHit && last != hitEvent) {
      // The old target is sent EXIT before the new one is sent ENTER. A component that can no
      // longer process is dropped without an EXIT.
      if (lastSystem->canProces()) {
        lastSystem->entered(false);
        dispatchOnSceneObject(&last->Object(), MouseEventType::EXIT);
      } else {
        lastHit = nullptr;
      }
    }
    // True on a change of target and also on the first hover, when lastHit is empty; the same
    // target again gets OVER.
    if (Engine::Handle<Engine::Component>(hitEvent) != lastHit) {
      lastHit = hitEvent;
      dynamic_cast<IMouseEventSystem*>(hitEvent)->entered(true);
      dispatchOnSceneObject(&hitEvent->Object(), MouseEventType::ENTER);
    } else if (Engine::Component* e = lastHit.Get()) {
      dispatchOnSceneObject(&e->Object(), MouseEventType::OVER);
    }
  } else {
    // With no event target under the pointer, EXIT goes straight to the remembered component,
    // without passing the filter.
    if (lastSystem && lastSystem->canProces()) {
      lastSystem->entered(false);
      lastSystem->dispatchMouse(MouseEventType::EXIT);
    }
    // Forgetting the target makes a later return to it count as ENTER, not OVER.
    lastHit = nullptr;
  }
}

void MouseEventProccessor::OnFrame() {
  if (!_captureEvents) {
    // A press that starts while capture is off is disowned here, since CheckPosition does not run
    // to do it; a press owned earlier keeps its ownership through the pause.
    if (Input::ButtonDown(0) || (Input::TouchCount() > 0 && Input::GetTouch(0).phase == Engine::TouchPhase::Began))
      pressOwned_ = false;
    return;
  }
  if (Input::TouchCount() == 0) return;
  const bool mouse = Input::ButtonDown(0) || Input::ButtonUp(0) || Input::ButtonHeld(0);
  if (!mouse) {
    // A finger the platform did not also report as button 0: its own state drives the frame.
    const Engine::Touch& t = Input::GetTouch(0);
    CheckPosition({t.position.x, t.position.y, 0}, &t);
    return;
  }
  // Button 0 is active here, so CheckPosition reads the buttons from Input; KIVCam, when present,
  // supplies the position.
  Visual::KIVCam* cam = Visual::KIVCam::Instance();
  CheckPosition(cam ? cam->mousePosition() : Input::PointerPosition());
}

}  // namespace KivUtils::Events
