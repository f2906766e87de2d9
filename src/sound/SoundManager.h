#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerGroup.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"
#include "engine/routine/Routine.h"
#include "sound/AudibleSound.h"
#include "sound/SoundClip.h"
#include "sound/SoundLayer.h"
#include "sound/SoundManagerEventProccessor.h"

namespace KivUtils::Sound {

class SoundManager;
class SoundPlaylist;

using SoundManagerCreated = std::function<void(SoundManager& created)>;

// Every sound of the app goes through the one sound manager: clips registered on the layers
// "BACKGROUND", "VOICE" and "SFX" (the default), played as AudibleSounds. The manager is
// short-lived: reset() drops it (every game, intro and outro screen does, and so does the end
// of a scene that played sounds), and the next getInstance() builds a new one and announces it.
class SoundManager : public std::enable_shared_from_this<SoundManager> {
 public:
  static inline const std::string BACKGROUND = "BACKGROUND";
  static inline const std::string VOICE = "VOICE";
  static inline const std::string SFX = "SFX";

  static Engine::Event<SoundManager&> OnSoundManagerCreated;
  int MaxAudioSourceThershold = 200;

  static std::shared_ptr<SoundManager> getInstance();
  static void reset();
  // The current manager without building one (empty after reset).
  static std::shared_ptr<SoundManager> Current() { return instance; }

  Engine::SceneObject* DefaultSceneObject() const { return defaultSceneObject.Get(); }

  std::shared_ptr<SoundLayer> addLayer(const std::string& name);
  std::shared_ptr<SoundLayer> addLayer(const std::shared_ptr<SoundLayer>& layer);

  std::shared_ptr<SoundClip> addSound(const std::shared_ptr<Engine::AudioClip>& clip);
  std::shared_ptr<SoundClip> addSound(const std::shared_ptr<Engine::AudioClip>& clip, const std::string& layer);
  std::shared_ptr<SoundClip> addSound(const std::shared_ptr<Engine::AudioClip>& clip, const std::shared_ptr<SoundLayer>& layer);
  std::vector<std::shared_ptr<SoundClip>> addSounds(const std::vector<std::shared_ptr<Engine::AudioClip>>& clips);
  std::vector<std::shared_ptr<SoundClip>> addSounds(const std::vector<std::shared_ptr<Engine::AudioClip>>& clips,
                                                    const std::string& layer);
  std::vector<std::shared_ptr<SoundClip>> addSounds(const std::vector<std::shared_ptr<Engine::AudioClip>>& clips,
                                                    const std::shared_ptr<SoundLayer>& layer);

  std::vector<std::shared_ptr<SoundLayer>> getLayers() const { return layers; }
  std::shared_ptr<SoundLayer> getLayerByName(const std::string& name) const;
  const std::shared_ptr<SoundLayer>& DefaultLayer() const { return defaultLayer; }

  std::shared_ptr<AudibleSound> Play(const std::shared_ptr<SoundClip>& sound, Engine::SceneObject* playOn, bool tryToReUse);
  std::shared_ptr<AudibleSound> Play(const std::shared_ptr<SoundClip>& sound);
  // Routines for the caller to start: they wait, then Play without re-use.
  Engine::Routine PlayWithDelay(std::shared_ptr<SoundClip> sound, Engine::SceneObject* playOn, float delayInSeconds);
  Engine::Routine PlayWithDelay(std::shared_ptr<SoundClip> sound, float delayInSeconds);

  std::shared_ptr<SoundPlaylist> createPlaylist(const std::vector<std::shared_ptr<SoundClip>>& sounds,
                                                Engine::SceneObject* host = nullptr);

  std::vector<std::shared_ptr<AudibleSound>> getAudibleSounds() const { return currentlyPlayingSounds; }
  std::vector<std::shared_ptr<AudibleSound>> getAudibleSoundByName(const std::string& name) const;
  std::vector<std::shared_ptr<AudibleSound>> getAudibleSoundsByLayer(const std::shared_ptr<SoundLayer>& layer) const;
  std::vector<std::shared_ptr<AudibleSound>> getAudibleSoundsByLayer(const std::string& layerName) const;
  // Every sound of this manager that still owns an audio source.
  const std::vector<std::shared_ptr<AudibleSound>>& PersistentAudibles() const { return persistentAudibleList; }

  void StopAll();
  bool IsPlaying(const std::shared_ptr<SoundClip>& soundClip) const;
  void CleanUp();

  static void setMixer(std::shared_ptr<Engine::MixerGroup> group) { mixer = std::move(group); }
  static const std::shared_ptr<Engine::MixerGroup>& Mixer() { return mixer; }

  SoundManagerEventProccessor* getProcessor(Engine::SceneObject* target);

 private:
  friend class AudibleSound;
  void addPlaying(const std::shared_ptr<AudibleSound>& sound);
  void removePlaying(const AudibleSound* sound);
  static Engine::Routine playWithDelay(std::shared_ptr<SoundManager> self, std::shared_ptr<SoundClip> sound,
                                       Engine::Handle<Engine::SceneObject> playOn, bool onDefault, float delay);

  std::vector<std::shared_ptr<SoundLayer>> layers;
  std::shared_ptr<SoundLayer> defaultLayer;
  std::vector<std::shared_ptr<AudibleSound>> currentlyPlayingSounds;
  std::vector<std::shared_ptr<AudibleSound>> persistentAudibleList;
  Engine::Handle<Engine::SceneObject> defaultSceneObject;
  static inline std::shared_ptr<Engine::MixerGroup> mixer;
  static inline std::shared_ptr<SoundManager> instance;
};

}  // namespace KivUtils::Sound
