/*
 * Drives platforms between two end values with a chain of tweens: when one completes, it flips the
 * direction and starts the next. The horizontal mover also listens to collisions and makes the
 * character its child while the two touch; the vertical one leaves riders alone.
 */
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "games/platform_run/PlatformMoverX.h"
#include "games/platform_run/PlatformMoverY.h"

KIV_COMPONENT(PlatformMoverX);
KIV_COMPONENT(PlatformMoverY);

namespace {

// The object that moves with the character's colliders: the one carrying its rigid body.
Engine::SceneObject* characterOf(const Engine::Collision& c) {
  if (!c.otherCollider || !c.otherCollider->Object().CompareTag("human")) return nullptr;
  // A collider may sit on a child object; reparenting just that child would tear it from the body,
  // so the body's object is taken when there is one.
  if (c.otherRigidBody) return &c.otherRigidBody->Object();
  return &c.otherCollider->Object();
}

}  // namespace

void PlatformMoverX::OnStart() { move(); }

// From x 0 with leftX -2, rightX 3 and isGoingRight true it goes to 3, then to -2. The handle ends
// the chain once the component is gone.
void PlatformMoverX::move() {
  Engine::Handle<PlatformMoverX> self(this);
  Engine::Tweens::MoveX(transform(), isGoingRight ? rightX : leftX, moveTime)
      .SetEase(Engine::Ease::InOutQuad)
      .OnComplete([self] {
        if (PlatformMoverX* p = self.Get()) {
          p->isGoingRight = !p->isGoingRight;
          p->move();
        }
      });
}

void PlatformMoverX::OnCollisionEnter(const Engine::Collision& collision) {
  Engine::SceneObject* character = characterOf(collision);
  if (character && !character->transform.IsChildOf(&transform())) character->transform.SetParent(&transform(), true);
}

// Only the platform that is the current parent lets go, so a late exit cannot detach a character
// another platform has taken.
void PlatformMoverX::OnCollisionExit(const Engine::Collision& collision) {
  Engine::SceneObject* character = characterOf(collision);
  if (!character || character->transform.Parent() != &transform()) return;
  // Feet and head are two colliders: the character leaves when none of them touches any more.
  for (Engine::Collider* own : Object().GetAll<Engine::Collider>())
    for (Engine::Collider* theirs : character->GetAllInChildren<Engine::Collider>())
      if (theirs != collision.otherCollider && own->IsTouching(*theirs)) return;
  character->transform.SetParent(nullptr, true);
}

bool PlatformMoverX::Carries(const Engine::SceneObject* character) const {
  return character && character->transform.Parent() == &transform();
}

void PlatformMoverY::OnStart() { move(); }

// The first leg also takes the full moveTime, however near its end the platform starts.
void PlatformMoverY::move() {
  Engine::Handle<PlatformMoverY> self(this);
  Engine::Tweens::MoveY(transform(), isGoingUp ? upY : downY, moveTime)
      .SetEase(Engine::Ease::InOutQuad)
      .OnComplete([self] {
        if (PlatformMoverY* p = self.Get()) {
          p->isGoingUp = !p->isGoingUp;
          p->move();
        }
      });
}
