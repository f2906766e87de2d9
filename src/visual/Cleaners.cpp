/*
 * Relays content callbacks to typed events and destroys finished effect objects. The relay's
 * messages are registered by name during static initialisation. Both cleaners subscribe to their
 * own done event when created and answer it by starting the same routine, which waits for the end
 * of the frame before destroying the object.
 */
#include "visual/Cleaners.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Messages.h"

KIV_COMPONENT(KivUtils::Visual::TweenCallbackHelper);
KIV_COMPONENT(KivUtils::Visual::TweenCleaner);
KIV_COMPONENT(KivUtils::Visual::ParticleSystemCleaner);

namespace KivUtils::Visual {

namespace {

// Waiting for the frame's end leaves the object in place for the other handlers of the same event.
Engine::Routine removeAtFrameEnd(Engine::SceneObject* object) {
  co_await Engine::FrameEnd{};
  Engine::Destroy(object);
}

// The value is not read; initialising it is what runs the registrations.
const bool messages = [] {
  using Engine::Messages;
  // This message needs its own adapter because the text is an object path: an empty one becomes
  // null, which the helper replaces with its own object.
  Messages::Register(
      [](const Engine::Component& c) { return dynamic_cast<const TweenCallbackHelper*>(&c) != nullptr; },
      "dispatchWithSceneObject", [](Engine::Component& c, const std::string& path) {
        auto& helper = dynamic_cast<TweenCallbackHelper&>(c);
        helper.dispatchWithSceneObject(path.empty() ? nullptr : Engine::World::Find(path));
      });
  Messages::Register<TweenCallbackHelper>("dispatchWithString", &TweenCallbackHelper::dispatchWithString);
  Messages::Register<TweenCallbackHelper>("dispatchWithCurrent", &TweenCallbackHelper::dispatchWithCurrent);
  return true;
}();

}  // namespace

void TweenCallbackHelper::dispatchWithSceneObject(Engine::SceneObject* target) {
  if (!TweenEventSceneObject.HasSubscribers()) return;
  TweenEventSceneObject.Raise(target ? target : &Object());
}

void TweenCleaner::OnCreate() {
  // The object destroyed is the one the event carries, while ParticleSystemCleaner ignores the
  // event's argument and destroys its own.
  Done.Subscribe(Engine::Handle<TweenCleaner>(this),
                 [this](Engine::SceneObject* o) { StartRoutine(removeAtFrameEnd(o)); });
}

void ParticleSystemCleaner::subscribeSelf() {
  ParticleSystemDone.Subscribe(Engine::Handle<ParticleSystemCleaner>(this), [this](Events::ParticleSystemEvent*) { StartRoutine(removeAtFrameEnd(&Object())); });
}

void ParticleSystemCleaner::OnCreate() {
  ParticleSystemEvent::OnCreate();
  subscribeSelf();
}

void ParticleSystemCleaner::ResetEvent() {
  ParticleSystemEvent::ResetEvent();
  // Subscribing after the base reset puts the removal handler on the event as the reset leaves it.
  subscribeSelf();
}

}  // namespace KivUtils::Visual
