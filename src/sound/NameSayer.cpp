/*
 * Plays a voice clip while the pointer is over its scene object. Enter and exit events are
 * subscribed to only if the object has a collider; mouseEnter finds the clip by the object's name
 * and keeps the sound in playingSound so that mouseExit can stop it.
 */
#include "sound/NameSayer.h"

#include "data/SettingsFactory.h"
#include "engine/scene/ComponentRegistry.h"
#include "events/MouseEventProccessor.h"
#include "events/MouseEventSystem.h"
#include "sound/SoundManager.h"

KIV_COMPONENT(KivUtils::Sound::NameSayer);

namespace KivUtils::Sound {

void NameSayer::OnStart() {
  sManager = SoundManager::getInstance();
  if (auto* settings = Data::SettingsFactory::Settings())
    sManager->getLayerByName(SoundManager::VOICE)->SetVolume(settings->voiceVolume());
  // Hover comes from the pointer-event processor when the picture is tappable.
  if (Get<Engine::Collider>()) {
    GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<NameSayer>(this),
                                                                &NameSayer::HandleMouseEvent);
    Events::MouseEventProccessor::Instance()->captureMouseMouveEvents = true;
  }
}

// The sound plays on the manager's default host, so it would go on after the picture is gone.
void NameSayer::OnDestroyed() { mouseExit(); }

void NameSayer::HandleMouseEvent(Engine::SceneObject*, Events::MouseEventType eventType) {
  if (eventType == Events::MouseEventType::ENTER) mouseEnter();
  else if (eventType == Events::MouseEventType::EXIT) mouseExit();
}

void NameSayer::mouseEnter() {
  // The manager of this scene may have been dropped meanwhile (a game resets it).
  sManager = SoundManager::getInstance();
  std::shared_ptr<SoundClip> clip;
  if (auto layer = sManager->getLayerByName(SoundManager::VOICE)) clip = layer->getSoundByName(Object().Name());
  // Two enters without an exit between them would otherwise leave the first sound out of
  // mouseExit's reach.
  if (playingSound) playingSound->Stop();
  // An unknown name gives a null clip, for which Play logs a warning and returns null.
  playingSound = sManager->Play(clip, sManager->DefaultSceneObject(), false);
}

void NameSayer::mouseExit() {
  if (!playingSound) return;
  playingSound->Stop();
  playingSound.reset();
}

}  // namespace KivUtils::Sound
