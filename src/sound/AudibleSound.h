#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"
#include "engine/routine/Routine.h"

namespace KivUtils::Sound {

class SoundClip;
class SoundLayer;
class SoundManager;
class SoundManagerEventProccessor;
class AudibleSound;

using AudibleSoundDelegate = std::function<void(AudibleSound& sound)>;

// One playing (or played) instance of a clip on a scene object: an AudioSource there, at the
// clip's relative volume × its layer's volume, following the layer's later volume changes.
// Made only by SoundManager::Play. Properties read as Name() and write as SetName(value).
class AudibleSound : public std::enable_shared_from_this<AudibleSound> {
 public:
  ~AudibleSound();

  // Raised when a non-looping sound has played to its end.
  Engine::Event<AudibleSound&> SoundComplete;

  bool loop() const;
  void SetLoop(bool loop);  // an error line, and no change, before the source exists
  bool UpdateVolumeFromLayer() const { return _updateVolumeFromLayer; }
  void SetUpdateVolumeFromLayer(bool follow);
  bool isPlaying() const;
  float Length() const;
  float ActualVolume() const;
  void SetActualVolume(float volume);
  float Position() const;
  void SetPosition(float seconds);  // clamped to the length; re-arms the completion
  const std::shared_ptr<SoundClip>& Sound() const { return _sound; }
  std::string Name() const;

  void Play();
  void Pause(bool removeFromPlaying);
  void Stop();
  void CleanUp();
  void HandleVolumeChangedEvent(float newVolume);

  Engine::AudioSource* Source() const { return source.Get(); }
  Engine::SceneObject* TargetSceneObject() const { return targetSceneObject.Get(); }

 private:
  friend class SoundManager;
  AudibleSound(std::shared_ptr<SoundClip> sound, Engine::SceneObject* target, std::weak_ptr<SoundManager> manager);
  void construct();
  void subscribeToLayer();
  void unsubscribeFromLayer();
  void startDispatcher();
  void stopDispatcher();
  static Engine::Routine dispatchCompleteEvent(std::shared_ptr<AudibleSound> self);

  std::shared_ptr<SoundClip> _sound;
  bool _updateVolumeFromLayer = true;
  Engine::RoutineHandle dispatcher;
  Engine::Handle<Engine::AudioSource> source;
  Engine::Handle<Engine::SceneObject> targetSceneObject;
  Engine::Handle<SoundManagerEventProccessor> proccessor;
  std::weak_ptr<SoundManager> manager;  // the manager that made it: its lists hold the sound
  std::weak_ptr<SoundLayer> subscribedLayer;
  Engine::SubscriptionId volumeSubscription = 0;
};

}  // namespace KivUtils::Sound
