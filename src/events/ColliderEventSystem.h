/*
 * Forwards four physics callbacks to an event each within the same call, keeping no contact state;
 * passing this component first lets one handler serve several objects.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/physics/Physics.h"

namespace KivUtils::Events {

// Turns the physics contacts of its object into events: (this component, the other collider).
class ColliderEventSystem : public Engine::Component, public Engine::PhysicsListener {
 public:
  using ColliderDelegate = void(ColliderEventSystem*, Engine::Collider*);
  Engine::Event<ColliderEventSystem*, Engine::Collider*> TriggerEntered;
  Engine::Event<ColliderEventSystem*, Engine::Collider*> TriggerExited;
  Engine::Event<ColliderEventSystem*, Engine::Collider*> ColliderEntered;
  Engine::Event<ColliderEventSystem*, Engine::Collider*> ColliderExited;

  void OnTriggerEnter(Engine::Collider& other) override { TriggerEntered.Raise(this, &other); }
  void OnTriggerExit(Engine::Collider& other) override { TriggerExited.Raise(this, &other); }
  // Collision callbacks hand over a whole record, but just its other collider goes on, so these
  // events share their signature with the trigger ones and handlers get no further contact data.
  void OnCollisionEnter(const Engine::Collision& c) override { ColliderEntered.Raise(this, c.otherCollider); }
  void OnCollisionExit(const Engine::Collision& c) override { ColliderExited.Raise(this, c.otherCollider); }
};

}  // namespace KivUtils::Events
