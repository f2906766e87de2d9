/*
 * Gives a clip an audio source on a scene object, keeps its volume in step with the clip's layer
 * and reports when it has run out. construct ends in Play, which makes the source on first use and
 * arms a waiting routine; Pause, Stop and SetPosition cancel or re-arm that routine to match what
 * is heard. The manager's playing list is updated through a weak reference, so a sound does not
 * keep its manager alive.
 */
#include "sound/AudibleSound.h"

#include <algorithm>
#include <exception>

#include "engine/log/Log.h"
#include "sound/SoundClip.h"
#include "sound/SoundLayer.h"
#include "sound/SoundManager.h"
#include "sound/SoundManagerEventProccessor.h"

namespace KivUtils::Sound {

AudibleSound::AudibleSound(std::shared_ptr<SoundClip> sound, Engine::SceneObject* target, std::weak_ptr<SoundManager> m)
    : _sound(std::move(sound)), targetSceneObject(target), manager(std::move(m)) {}

AudibleSound::~AudibleSound() { unsubscribeFromLayer(); }

// Kept apart from the constructor because weak_from_this and shared_from_this need a shared_ptr
// that already owns the object; SoundManager::Play calls this right after making one.
void AudibleSound::construct() {
  try {
    _updateVolumeFromLayer = true;
    Engine::SceneObject* target = targetSceneObject.Get();
    auto* p = target->Get<SoundManagerEventProccessor>();
    // Subscribed once: a second subscription would keep following the layer after
    // UpdateVolumeFromLayer is switched off.
    subscribeToLayer();
    if (!p) p = target->Add<SoundManagerEventProccessor>();
    proccessor = p;
    Play();
  } catch (const std::exception&) {
    Engine::Log::Warning("Sound contruction failed!");
  }
}

void AudibleSound::subscribeToLayer() {
  if (volumeSubscription) return;
  auto layer = _sound ? _sound->ParentLayer() : nullptr;
  if (!layer) return;
  // A weak reference, so that the handler stored in the layer's event does not keep the sound
  // alive.
  std::weak_ptr<AudibleSound> weak = weak_from_this();
  volumeSubscription = layer->VolumeChangedEvent.Subscribe([weak](float v) {
    if (auto self = weak.lock()) self->HandleVolumeChangedEvent(v);
  });
  subscribedLayer = layer;
}

void AudibleSound::unsubscribeFromLayer() {
  if (!volumeSubscription) return;
  // The layer subscribed to is remembered here, so the id goes back to the right event even if the
  // clip has since moved to another layer.
  if (auto layer = subscribedLayer.lock()) layer->VolumeChangedEvent.Unsubscribe(volumeSubscription);
  volumeSubscription = 0;
  subscribedLayer.reset();
}

void AudibleSound::SetUpdateVolumeFromLayer(bool follow) {
  _updateVolumeFromLayer = follow;
  if (follow)
    subscribeToLayer();
  else
    unsubscribeFromLayer();
}

bool AudibleSound::loop() const {
  auto* s = source.Get();
  return s && s->Loop();
}

void AudibleSound::SetLoop(bool value) {
  auto* s = source.Get();
  if (!s) {
    Engine::Log::Error("Cannot set loop, source does not yet exist. (Call play first)");
    return;
  }
  s->SetLoop(value);
}

bool AudibleSound::isPlaying() const {
  auto* s = source.Get();
  return s && s->IsPlaying();
}

float AudibleSound::Length() const { return _sound ? _sound->Length() : 0.0f; }

float AudibleSound::ActualVolume() const {
  auto* s = source.Get();
  return s ? s->Volume() : 0.0f;
}

void AudibleSound::SetActualVolume(float volume) {
  if (auto* s = source.Get()) s->SetVolume(volume);
}

float AudibleSound::Position() const {
  auto* s = source.Get();
  return s ? static_cast<float>(s->Time()) : 0.0f;
}

void AudibleSound::SetPosition(float seconds) {
  auto* s = source.Get();
  if (!s) return;
  s->SetTime(std::min(seconds, Length()));
  // Only a pending completion is timed again: in a 10-second sound, a seek to 7 leaves a wait of
  // 3. A paused sound has none pending, and Play arms it later.
  if (dispatcher.IsRunning()) {
    stopDispatcher();
    startDispatcher();
  }
}

std::string AudibleSound::Name() const { return _sound ? _sound->Name() : std::string(); }

void AudibleSound::Play() {
  if (!proccessor) {
    Engine::Log::Warning("Dew to construcor failure sound cannot play!");
    return;
  }
  if (auto m = manager.lock()) m->addPlaying(shared_from_this());
  if (!source) {
    Engine::SceneObject* target = targetSceneObject.Get();
    if (!target) return;
    auto* s = target->Add<Engine::AudioSource>();
    s->SetClip(_sound->Clip());
    if (SoundManager::Mixer()) s->SetOutput(SoundManager::Mixer());
    auto layer = _sound->ParentLayer();
    // For example, a clip at 0.5 on a layer at 0.8 starts at 0.4.
    s->SetVolume(_sound->RelativeVolume() * (layer ? layer->Volume() : 1.0f));
    source = s;
  }
  source->Play();
  startDispatcher();
}

void AudibleSound::startDispatcher() {
  auto* p = proccessor.Get();
  if (!p) return;
  // One completion per play: a second Play while playing must not report the end twice.
  stopDispatcher();
  dispatcher = p->StartRoutine(dispatchCompleteEvent(shared_from_this()));
}

void AudibleSound::stopDispatcher() {
  if (dispatcher) Engine::Routines::Stop(dispatcher.id);
  dispatcher = {};
}

// The shared_ptr parameter lives in the coroutine frame and keeps the sound alive through the
// wait.
Engine::Routine AudibleSound::dispatchCompleteEvent(std::shared_ptr<AudibleSound> self) {
  co_await Engine::GameSeconds(std::max(0.0f, self->Length() - self->Position()));
  if (self->loop()) co_return;  // a looping sound never completes and is not re-armed
  // Cleared before the event, so a handler that calls Play arms a new routine instead of stopping
  // the one it runs in. The sound also leaves the playing list first, or the removal would undo
  // that Play.
  self->dispatcher = {};
  if (auto m = self->manager.lock()) m->removePlaying(self.get());
  self->SoundComplete.Raise(*self);
}

void AudibleSound::Pause(bool removeFromPlaying) {
  auto* s = source.Get();
  if (!s) return;
  s->Pause();
  if (removeFromPlaying)
    if (auto m = manager.lock()) m->removePlaying(this);
  // Otherwise the completion would arrive during the pause. With removeFromPlaying false the sound
  // stays listed, so StopAll still reaches it.
  stopDispatcher();
}

void AudibleSound::Stop() {
  stopDispatcher();
  if (auto m = manager.lock()) m->removePlaying(this);
  if (auto* s = source.Get()) s->Stop();
}

void AudibleSound::CleanUp() {
  if (auto* s = source.Get()) Engine::Destroy(s);
  source.Reset();
}

void AudibleSound::HandleVolumeChangedEvent(float newVolume) {
  if (auto* s = source.Get()) {
    // This replaces any level given by SetActualVolume.
    s->SetVolume(_sound->RelativeVolume() * newVolume);
    return;
  }
  // No source is left to adjust, as after CleanUp, so the sound stops following the layer.
  unsubscribeFromLayer();
  if (auto m = manager.lock()) m->removePlaying(this);
}

}  // namespace KivUtils::Sound
