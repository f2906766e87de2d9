/*
 * Flies a rigid body by presses. The frame step matches the body type to `dead` and hands presses
 * to push, which drops those over excepted objects and otherwise adds upward force. The late step
 * then sets the sideways speed and limits the tilt, but only while the character is alive.
 */
#include "characters/FlappyChar.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "visual/KIVCam.h"

KIV_COMPONENT(KivUtils::Characters::FlappyChar);

namespace KivUtils::Characters {

using Engine::Input;

void FlappyChar::OnCreate() { body = Get<Engine::RigidBody>(); }

bool FlappyChar::IsExcepted(Engine::Vec2 screen) const {
  Engine::Camera* cam = Engine::Camera::Main();
  // Without a main camera the point cannot be placed in the world, so the press counts.
  if (!cam) return false;
  const Engine::Vec3 world = cam->ScreenToWorld({screen.x, screen.y, 0});
  for (Engine::Collider* hit : Engine::Physics::OverlapPointAll(world.xy()))
    for (const auto& c : hit->Object().Components())
      if (std::find(hitExceptionScriptNames.begin(), hitExceptionScriptNames.end(), c->TypeName()) !=
          hitExceptionScriptNames.end())
        return true;
  return false;
}

void FlappyChar::push(Engine::Vec2 screen, int times) {
  Engine::RigidBody* b = body.Get();
  if (!b || IsExcepted(screen)) return;
  for (int i = 0; i < times; ++i) b->AddForce({0, forceToAdd});
}

void FlappyChar::OnFrame() {
  Engine::RigidBody* b = body.Get();
  if (!b) return;
  const Engine::BodyType type = dead ? Engine::BodyType::Kinematic : Engine::BodyType::Dynamic;
  if (b->bodyType != type) b->SetBodyType(type);
  if (Input::ButtonDown(0)) {
    const Engine::Vec3 at = Visual::KIVCam::Instance() ? Visual::KIVCam::Instance()->mousePosition() : Input::PointerPosition();
    push(at.xy(), 1);
  }
  for (const Engine::Touch& t : Input::Touches()) {
    if (t.phase != Engine::TouchPhase::Ended) continue;
    push(t.position, 2);
    // One ended touch per frame is enough; further ones in the same frame add no force.
    break;
  }
}

void FlappyChar::OnLateFrame() {
  Engine::RigidBody* b = body.Get();
  if (dead || !b) return;
  // The vertical velocity is passed through, so gravity and pushes keep their effect.
  b->SetVelocity({speed, b->Velocity().y});
  const float turn = transform().Rotation();
  // Angles above 180 are read as negative turns: 350 becomes -10 and is left alone, while 300
  // becomes -60 and is set to -45.
  const float wrapped = turn > 180 ? turn - 360 : turn;
  if (wrapped < -45 || wrapped > 45) transform().SetRotation(std::clamp(wrapped, -45.0f, 45.0f));
}

}  // namespace KivUtils::Characters
