/*
 * Steers an object sideways on the physics step and passes its contacts on as events. Arrow
 * presses set goLeft and goRight; while the component is enabled, the physics step reads them
 * together with the keys and moves through moveBy, which keeps the range. Jumps are separate and
 * start with a call to addJump.
 */
#include "characters/RocketChar.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Loop.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(KivUtils::Characters::RocketChar);

namespace KivUtils::Characters {

using Engine::Input;
using Engine::Key;

void RocketChar::OnCreate() {
  // A body assigned beforehand is kept; otherwise the one on this object is used.
  if (!body) body = Get<Engine::RigidBody>();
  for (auto* arrow : {&leftArrow, &rightArrow}) {
    Engine::SceneObject* o = arrow->Get();
    if (!o) continue;
    o->SetActive(true);
    o->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<RocketChar>(this), &RocketChar::arrowEvent);
  }
}

void RocketChar::OnDestroyed() {
  for (auto* arrow : {&leftArrow, &rightArrow})
    if (Engine::SceneObject* o = arrow->Get())
      if (auto* events = o->Get<Events::MouseEventSystem>()) events->MouseEvent.UnsubscribeAll(this);
}

void RocketChar::OnEnabled() {
  // The id is kept because OnDisabled needs it to remove this subscription; steering pauses until
  // the next enable.
  stepSubscription_ = Engine::Physics::BeforeStep().Subscribe(Engine::Handle<RocketChar>(this), [this] { physicsStep(); });
}

void RocketChar::OnDisabled() { Engine::Physics::BeforeStep().Unsubscribe(stepSubscription_); }

void RocketChar::arrowEvent(Engine::SceneObject* target, Events::MouseEventType type) {
  const bool left = target == leftArrow.Get();
  const bool right = target == rightArrow.Get();
  if (type == Events::MouseEventType::DOWN) {
    // A press on one arrow clears the other, so the latest press wins and both flags are never set
    // together.
    if (left) {
      goLeft = true;
      goRight = false;
    } else if (right) {
      goRight = true;
      goLeft = false;
    }
  } else if (type == Events::MouseEventType::UP) {
    if (left) goLeft = false;
    if (right) goRight = false;
  }
}

void RocketChar::physicsStep() {
  const float step = static_cast<float>(Engine::Loop::FixedPhysicsStep());
  if (Input::KeyHeld(Key::LeftArrow) || Input::KeyHeld(Key::A) || goLeft) moveBy(-horizontalSpeed * step);
  if (Input::KeyHeld(Key::RightArrow) || Input::KeyHeld(Key::D) || goRight) moveBy(horizontalSpeed * step);
}

void RocketChar::moveBy(float dx) {
  if (!canMove) return;
  Engine::Vec3 p = transform().Position();
  p.x += dx;
  // Both limits are inclusive, and a step that lands outside is dropped whole, not shortened.
  if (p.x < minX || p.x > maxX) return;
  transform().SetPosition(p);
}

void RocketChar::addJump() {
  Engine::RigidBody* b = body.Get();
  if (!b) return;
  // A fall is stopped first, so the jump does not spend force on it; this clears the sideways
  // velocity too.
  if (b->Velocity().y < 0) b->SetVelocity({0, 0});
  const float step = static_cast<float>(Engine::Loop::FixedPhysicsStep());
  // Subtracts the force that would give the present rise in one step. With mass 1, a step of 0.02
  // and a rise of 4, that is 200, so 300 of the default 500 is applied; at a rise of 10 nothing is
  // left and no force is added.
  const float force = jumpMaxForce - (b->Velocity().y / step) * b->Mass();
  if (force > 0) b->AddForce({0, force});
}

void RocketChar::OnTriggerEnter(Engine::Collider& other) {
  const std::string& name = other.Object().Name();
  // Matches parts of names, so "Arrow" also covers "LeftArrow". Empty entries are skipped because
  // they would match every name.
  for (const std::string& e : exceptioNames)
    if (!e.empty() && name.find(e) != std::string::npos) return;
  RocketCharTriggered.Raise(this, &other);
}

void RocketChar::OnCollisionEnter(const Engine::Collision& collision) {
  RocketCharHit.Raise(this, collision.otherCollider, collision);
}

}  // namespace KivUtils::Characters
