#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/events/Event.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"
#include "visual/ObjectSequence.h"

// A big arrow button: child 0 of its sequence is the normal look, child 1 the look under the
// pointer. A press shrinks it and raises OnClick with the button's direction; the release (over
// it or anywhere else) gives it its size back.
class ButtonController : public Engine::Component {
 public:
  bool isRight = false;
  Engine::Event<bool> OnClick;

  static void Describe(Engine::Fields<ButtonController>& f) { f("isRight", &ButtonController::isRight); }

  void PointerEvent(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  Engine::Vec3 RestScale() const { return restScale; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void restore();
  Engine::Handle<KivUtils::Visual::ObjectSequence> sequence;
  Engine::Vec3 restScale{1, 1, 1};
  bool pressed = false;
};
