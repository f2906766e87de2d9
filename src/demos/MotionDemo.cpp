#include "demos/MotionDemo.h"

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(MotionDemo);

using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;

void MotionDemo::OnStart() {
  Engine::SceneObject* root = tappables.Get();
  if (!root) return;
  for (const auto& child : root->Children()) {
    auto* events = KivUtils::Events::SceneObjectExtension::GetOrAddComponent<MouseEventSystem>(child.get());
    events->MouseEvent.Subscribe(Engine::Handle<MotionDemo>(this), &MotionDemo::Tapped);
  }
}

void MotionDemo::Tapped(Engine::SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !target) return;
  ++taps;
  Engine::Log::Info("Tapped " + target->Name());
  Engine::Transform& t = target->transform;
  Engine::Tweens::Kill(target, true);  // settle any running tap effect first
  switch (taps % 3) {
    case 0: Engine::Tweens::PunchScale(t, {0.4f, 0.4f, 0}, 0.6f, 6, 0.8f); break;
    case 1: Engine::Tweens::ShakeRotation(t, 0.5f, Engine::Vec3{0, 0, 25}); break;
    default: Engine::Tweens::Jump(t, t.Position(), 1.2f, 1, 0.6f).SetEase(Engine::Ease::Linear); break;
  }
  if (auto* anim = target->Get<Engine::AnimationController>(); anim && anim->HasState("happy")) anim->Play("happy");
  if (Engine::ParticleSystem* ps = confetti.Get()) {
    ps->transform().SetPosition(t.Position());
    ps->Emit(40);
    ps->Play();
  }
}
