/*
 * Holds the current manager, its named layers and two lists of sounds. Clips enter through
 * addSound onto a layer; Play checks clip and layer, then reuses or creates an AudibleSound. The
 * playing list holds sounds until they end or are stopped, while the persistent list keeps them
 * for reuse until CleanUp drops the silent ones. AudibleSound itself calls addPlaying and
 * removePlaying, so loops that stop sounds work on copies.
 */
#include "sound/SoundManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "sound/SoundPlaylist.h"
#include "engine/scene/Loop.h"

namespace KivUtils::Sound {

Engine::Event<SoundManager&> SoundManager::OnSoundManagerCreated;

std::shared_ptr<SoundManager> SoundManager::getInstance() {
  bool built = false;
  if (!instance) {
    // The three layers are in place before OnSoundManagerCreated is raised, so its handlers can
    // register sounds on them at once.
    instance = std::make_shared<SoundManager>();
    instance->addLayer(BACKGROUND);
    instance->addLayer(VOICE);
    instance->defaultLayer = instance->addLayer(SFX);
    built = true;
  }
  // The host is checked on each call, not only at creation, because it can be destroyed while the
  // manager lives on.
  Engine::SceneObject* host = instance->defaultSceneObject.Get();
  if (!host || host->IsDestroying()) instance->defaultSceneObject = Engine::World::Create("DEFAULT_SOUND_PLAYER");
  // Keep the manager alive through the handlers even if one of them resets it.
  std::shared_ptr<SoundManager> current = instance;
  if (built) OnSoundManagerCreated.Raise(*current);
  return current;
}

// Whoever still holds the old manager keeps it alive, but the next getInstance builds another,
// whose Play refuses clips from the old layers.
void SoundManager::reset() { instance.reset(); }

namespace {
// Starts clean at every reset of the frame loop (each test, the end of a run).
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { SoundManager::reset(); }), true);
}  // namespace

std::shared_ptr<SoundLayer> SoundManager::addLayer(const std::string& name) {
  return addLayer(std::make_shared<SoundLayer>(name));
}

std::shared_ptr<SoundLayer> SoundManager::addLayer(const std::shared_ptr<SoundLayer>& layer) {
  // Layers are looked up by name and the first match wins, so a second one of the same name could
  // not be reached that way.
  if (getLayerByName(layer->Name()))
    throw std::invalid_argument("Layer names should be unique, layer with name " + layer->Name() + " already exists.");
  layers.push_back(layer);
  return layer;
}

std::shared_ptr<SoundLayer> SoundManager::getLayerByName(const std::string& name) const {
  for (const auto& l : layers)
    if (l->Name() == name) return l;
  return nullptr;
}

std::shared_ptr<SoundClip> SoundManager::addSound(const std::shared_ptr<Engine::AudioClip>& clip) {
  return addSound(clip, defaultLayer);
}

std::shared_ptr<SoundClip> SoundManager::addSound(const std::shared_ptr<Engine::AudioClip>& clip, const std::string& layer) {
  auto l = getLayerByName(layer);
  // An unknown name is an error and does not fall back to the default layer.
  if (!l) throw std::invalid_argument("There is no layer named " + layer + ".");
  return addSound(clip, l);
}

std::shared_ptr<SoundClip> SoundManager::addSound(const std::shared_ptr<Engine::AudioClip>& clip,
                                                  const std::shared_ptr<SoundLayer>& layer) {
  if (!layer) throw std::invalid_argument("A sound needs a layer.");
  // A new clip is made even for an asset already registered, so one asset can sit on several
  // layers with different volumes.
  auto sound = std::make_shared<SoundClip>(clip);
  layer->addSound(sound);
  return sound;
}

std::vector<std::shared_ptr<SoundClip>> SoundManager::addSounds(const std::vector<std::shared_ptr<Engine::AudioClip>>& clips) {
  return addSounds(clips, defaultLayer);
}

std::vector<std::shared_ptr<SoundClip>> SoundManager::addSounds(const std::vector<std::shared_ptr<Engine::AudioClip>>& clips,
                                                                const std::string& layer) {
  auto l = getLayerByName(layer);
  if (!l) throw std::invalid_argument("There is no layer named " + layer + ".");
  return addSounds(clips, l);
}

std::vector<std::shared_ptr<SoundClip>> SoundManager::addSounds(const std::vector<std::shared_ptr<Engine::AudioClip>>& clips,
                                                                const std::shared_ptr<SoundLayer>& layer) {
  std::vector<std::shared_ptr<SoundClip>> out;
  out.reserve(clips.size());
  for (const auto& c : clips) out.push_back(addSound(c, layer));
  return out;
}

std::shared_ptr<AudibleSound> SoundManager::Play(const std::shared_ptr<SoundClip>& sound) {
  return Play(sound, DefaultSceneObject(), false);
}

std::shared_ptr<AudibleSound> SoundManager::Play(const std::shared_ptr<SoundClip>& sound, Engine::SceneObject* playOn,
                                                 bool tryToReUse) {
  if (!sound || !playOn || playOn->IsDestroying()) {
    Engine::Log::Warning("Invalid parameters:" + (sound ? sound->ToString() : std::string()) + "," +
                         (playOn ? playOn->Name() : std::string()));
    return nullptr;
  }
  // Only silent sounds are dropped, so the list can grow past the threshold while enough of them
  // play. This runs before the reuse search, which therefore cannot pick a sound that was just
  // cleaned up.
  if (static_cast<int>(persistentAudibleList.size()) >= MaxAudioSourceThershold) CleanUp();
  if (!sound->HasLayer()) {
    Engine::Log::Warning("Cannot play " + sound->Name() + " because it's not on a layer!");
    return nullptr;
  }
  auto layer = sound->ParentLayer();
  // Having a layer is not enough: it must be in this manager's list. A clip kept from before a
  // reset fails here, whether its old layer is gone or still held by someone.
  if (!layer || std::find(layers.begin(), layers.end(), layer) == layers.end()) {
    Engine::Log::Warning("Cannot play " + sound->Name() + " because its layer is not managed by SoundManager, returning null.");
    return nullptr;
  }
  std::shared_ptr<AudibleSound> audible;
  if (tryToReUse) {
    // Searched from the newest back. A reused sound stays on the object it was made for, as playOn
    // is not compared.
    for (auto it = persistentAudibleList.rbegin(); it != persistentAudibleList.rend(); ++it) {
      if ((*it)->Sound() == sound && !(*it)->isPlaying()) {
        audible = *it;
        break;
      }
    }
    if (audible) audible->Play();
  }
  if (!audible) {
    // The constructor is private and open to this class only as a friend, so make_shared cannot
    // call it. construct needs the finished shared_ptr and also starts the playback.
    audible = std::shared_ptr<AudibleSound>(new AudibleSound(sound, playOn, weak_from_this()));
    audible->construct();
  }
  addPlaying(audible);
  if (std::find(persistentAudibleList.begin(), persistentAudibleList.end(), audible) == persistentAudibleList.end())
    persistentAudibleList.push_back(audible);
  return audible;
}

Engine::Routine SoundManager::playWithDelay(std::shared_ptr<SoundManager> self, std::shared_ptr<SoundClip> sound,
                                            Engine::Handle<Engine::SceneObject> playOn, bool onDefault, float delay) {
  // The manager and the clip are held by value in the coroutine frame, so a reset during the wait
  // does not destroy them.
  co_await Engine::GameSeconds(delay);
  // The host is resolved after the wait; if the handle gives null by then, Play logs a warning and
  // nothing is heard.
  self->Play(sound, onDefault ? self->DefaultSceneObject() : playOn.Get(), false);
}

Engine::Routine SoundManager::PlayWithDelay(std::shared_ptr<SoundClip> sound, Engine::SceneObject* playOn, float delayInSeconds) {
  return playWithDelay(shared_from_this(), std::move(sound), playOn, false, delayInSeconds);
}

Engine::Routine SoundManager::PlayWithDelay(std::shared_ptr<SoundClip> sound, float delayInSeconds) {
  return playWithDelay(shared_from_this(), std::move(sound), nullptr, true, delayInSeconds);
}

std::shared_ptr<SoundPlaylist> SoundManager::createPlaylist(const std::vector<std::shared_ptr<SoundClip>>& sounds,
                                                            Engine::SceneObject* host) {
  return std::make_shared<SoundPlaylist>(sounds, host ? host : DefaultSceneObject());
}

std::vector<std::shared_ptr<AudibleSound>> SoundManager::getAudibleSoundByName(const std::string& name) const {
  std::vector<std::shared_ptr<AudibleSound>> out;
  for (const auto& s : currentlyPlayingSounds)
    if (s->Name() == name) out.push_back(s);
  return out;
}

std::vector<std::shared_ptr<AudibleSound>> SoundManager::getAudibleSoundsByLayer(const std::shared_ptr<SoundLayer>& layer) const {
  if (!layer) return {};
  return getAudibleSoundsByLayer(layer->Name());
}

std::vector<std::shared_ptr<AudibleSound>> SoundManager::getAudibleSoundsByLayer(const std::string& layerName) const {
  std::vector<std::shared_ptr<AudibleSound>> out;
  for (const auto& s : currentlyPlayingSounds) {
    // A sound whose layer is gone matches no name.
    auto layer = s->Sound() ? s->Sound()->ParentLayer() : nullptr;
    if (layer && layer->Name() == layerName) out.push_back(s);
  }
  return out;
}

void SoundManager::StopAll() {
  // Stop removes the sound from the list through removePlaying, which would break a loop over the
  // list itself.
  auto snapshot = currentlyPlayingSounds;
  for (const auto& s : snapshot) s->Stop();
}

bool SoundManager::IsPlaying(const std::shared_ptr<SoundClip>& soundClip) const {
  auto snapshot = currentlyPlayingSounds;
  // Being listed is not enough: a sound paused with removeFromPlaying false is still in the list,
  // so its source is asked too.
  for (const auto& s : snapshot)
    if (s->Sound() == soundClip && s->isPlaying()) return true;
  return false;
}

void SoundManager::CleanUp() {
  // A copy, because entries are erased on the way. With five kept sounds of which two play, three
  // lose their sources and two entries remain.
  auto snapshot = persistentAudibleList;
  for (const auto& s : snapshot) {
    if (s->isPlaying()) continue;
    s->CleanUp();
    std::erase(persistentAudibleList, s);
  }
}

SoundManagerEventProccessor* SoundManager::getProcessor(Engine::SceneObject* target) {
  return target ? target->GetOrAdd<SoundManagerEventProccessor>() : nullptr;
}

void SoundManager::addPlaying(const std::shared_ptr<AudibleSound>& sound) {
  // AudibleSound::Play and the manager's Play both come here for one start, so a repeat must not
  // add a second entry.
  if (std::find(currentlyPlayingSounds.begin(), currentlyPlayingSounds.end(), sound) == currentlyPlayingSounds.end())
    currentlyPlayingSounds.push_back(sound);
}

void SoundManager::removePlaying(const AudibleSound* sound) {
  // Compared by address, so that a sound can pass this; one that is not listed changes nothing.
  std::erase_if(currentlyPlayingSounds, [sound](const std::shared_ptr<AudibleSound>& s) { return s.get() == sound; });
}

}  // namespace KivUtils::Sound
