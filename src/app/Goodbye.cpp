/*
 * Plays the goodbye line and sets the sleeping animal breathing, then waits for one of two ways
 * back to the menu: a parent's tap that passes the gate, or a regular check that finds the time no
 * longer up. Both end in openMenu, where leaving_ keeps a second request from loading the scene
 * again.
 */
#include "app/Goodbye.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/time/Clock.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventProccessor.h"
#include "events/MouseEventSystem.h"
#include "interface/ParentGate.h"
#include "interface/navigation/Navigator.h"
#include "interface/profiles/ChildProfiles.h"
#include "interface/profiles/PlayTimeTracker.h"
#include "interface/profiles/UiKit.h"
#include "sound/SoundManager.h"

KIV_COMPONENT(Goodbye);

using KivUtils::Events::MouseEventType;
using KivUtils::Interface::PlayTimeTracker;
using KivUtils::Sound::SoundManager;

void Goodbye::OnStart() {
  // Whatever led here (the end of a game) took the pointer away.
  KivUtils::Events::MouseEventProccessor::Instance()->captureEvents(true);
  // Comes before addSound, so that the line goes to the manager that stands after the reset.
  SoundManager::reset();
  if (goodbyeClip) {
    line_ = SoundManager::getInstance()->addSound(goodbyeClip, SoundManager::VOICE);
    SoundManager::getInstance()->Play(line_);
  }
  if (Engine::SceneObject* s = sleeper.Get()) {
    if (auto* r = s->Get<Engine::SpriteRenderer>())
      r->sprite = Engine::Resources::Load<Engine::Sprite>(
          KivUtils::Interface::ChildProfiles::Picture(KivUtils::Interface::ChildProfiles::Instance().Current().animal));
    // A slow sleeping breath.
    const Engine::Vec3 scale = s->transform.LocalScale();
    // From a scale of 1 the picture goes to 1.04 wide and 0.97 high in 1.6 s and back in another
    // 1.6 s; -1 repeats this without end.
    Engine::Tweens::Scale(s->transform, {scale.x * 1.04f, scale.y * 0.97f, scale.z}, 1.6f)
        .SetEase(Engine::Ease::InOutSine)
        .SetLoops(-1, Engine::LoopType::Yoyo);
  }
  if (Engine::SceneObject* b = parentButton.Get())
    b->GetOrAdd<KivUtils::Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<Goodbye>(this),
                                                                             &Goodbye::ParentTapped);
}

void Goodbye::ParentTapped(Engine::SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || leaving_) return;
  if (target) KivUtils::Interface::UiKit::Answer(*target);
  // The gate may answer after this scene has gone, so the callback holds a handle and does nothing
  // if it is empty. The minutes are added before the menu is asked for.
  KivUtils::Interface::ParentGate::Guard([self = Engine::Handle<Goodbye>(this)] {
    if (!self) return;
    PlayTimeTracker::Extend();
    self->openMenu();
  });
}

void Goodbye::OnFrame() {
  // Frame times add up to about one check a second; the excess is dropped, so 1.02 s starts again
  // from 0.
  sinceCheck_ += Engine::Clock::RealDelta();
  if (sinceCheck_ < 1.0) return;
  sinceCheck_ = 0;
  // A new day (or a limit raised or switched off): the menu again.
  if (!PlayTimeTracker::TimeIsUp()) openMenu();
}

void Goodbye::openMenu() {
  if (leaving_) return;
  // A load that returns false leaves the flag down, so a later tap or check can try again.
  leaving_ = KivUtils::Interface::Navigator::getInstance()->LoadLevel("Interface");
}
