/*
 * Registers the event components, binds a message name to a method, and watches a particle effect
 * frame by frame to report its end. The flag dispatchedDone allows one report per run: it is set
 * after a raise and cleared when the effect is seen alive. With maxLifeTime at -1 the effect's own
 * end counts, otherwise a timer ends it.
 */
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Clock.h"
#include "engine/tween/Messages.h"
#include "events/ArbitraryEvent.h"
#include "events/ColliderEventSystem.h"
#include "events/KeyboardEventSystem.h"
#include "events/ParticleSystemEvent.h"

KIV_COMPONENT(KivUtils::Events::ArbitraryEvent);
KIV_COMPONENT(KivUtils::Events::ColliderEventSystem);
KIV_COMPONENT(KivUtils::Events::KeyboardEventSystem);
KIV_COMPONENT(KivUtils::Events::ParticleSystemEvent);

namespace KivUtils::Events {

namespace {
const bool messages = [] {
  Engine::Messages::Register<ArbitraryEvent>("dispatchEvent", &ArbitraryEvent::dispatchEvent);
  return true;
}();
}  // namespace

Engine::ParticleSystem* ParticleSystemEvent::attachedParticleSystem() {
  if (!pSystem) pSystem = Get<Engine::ParticleSystem>();
  return pSystem.Get();
}

void ParticleSystemEvent::ResetEvent() {
  ParticleSystemDone.Clear();
  dispatchedDone = false;
}

void ParticleSystemEvent::OnCreate() {
  // An effect that does not play by itself owes no done event before it has been played.
  if (auto* ps = attachedParticleSystem(); ps && !ps->playOnAwake) dispatchedDone = true;
}

void ParticleSystemEvent::raiseDone() {
  // A handler may destroy this component, so the handle is tested before the flag is written.
  Engine::Handle<ParticleSystemEvent> self(this);
  ParticleSystemDone.Raise(this);
  if (!self) return;
  dispatchedDone = true;
}

void ParticleSystemEvent::OnFrame() {
  Engine::ParticleSystem* ps = attachedParticleSystem();
  if (!ps) return;
  if (ps->IsAlive()) dispatchedDone = false;
  const float now = static_cast<float>(Engine::Clock::Time());
  if (maxLifeTime != -1) {
    // A stopped system does not start the timer. With a limit of 2 and a start at 10, the effect
    // ends on the first frame at 12 or later.
    if (!timing_ && !ps->IsStopped()) {
      timing_ = true;
      startTime = now;
    }
    if (timing_ && now - startTime >= maxLifeTime) {
      timing_ = false;
      startTime = 0;
      ps->Stop();
      if (!dispatchedDone) raiseDone();
    }
    return;
  }
  if (!ps->IsAlive() && !ps->IsPaused() && !dispatchedDone) {
    ps->Stop();
    raiseDone();
  }
}

}  // namespace KivUtils::Events
