#pragma once
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Events {

// Raises ParticleSystemDone once per run of the particle system on its object, when the run has
// finished (or after maxLifeTime seconds of game time, when that is set, stopping the system).
class ParticleSystemEvent : public Engine::Component {
 public:
  using ParticlySystemDoneDelegate = void(ParticleSystemEvent*);
  Engine::Event<ParticleSystemEvent*> ParticleSystemDone;
  float maxLifeTime = -1;
  float startTime = 0;
  bool dispatchedDone = false;

  static void Describe(Engine::Fields<ParticleSystemEvent>& f) { f("maxLifeTime", &ParticleSystemEvent::maxLifeTime); }

  Engine::ParticleSystem* attachedParticleSystem();
  // Drops every subscriber and re-arms the event.
  virtual void ResetEvent();

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void raiseDone();
  Engine::Handle<Engine::ParticleSystem> pSystem;
  bool timing_ = false;
};

}  // namespace KivUtils::Events
