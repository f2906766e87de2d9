/*
 * Keeps a list of clips under one volume and passes volume changes on to the subscribers. Adding a
 * clip also makes this layer its parent, which takes it out of the list of its former layer.
 */
#include "sound/SoundLayer.h"

#include <algorithm>

#include "sound/SoundClip.h"
#include "sound/SoundManager.h"

namespace KivUtils::Sound {

SoundLayer::SoundLayer(std::string name) : _name(std::move(name)) {}

SoundLayer::SoundLayer(std::string name, const std::vector<std::shared_ptr<SoundClip>>& soundsList)
    : _name(std::move(name)), sounds(soundsList) {}

void SoundLayer::SetVolume(float volume) {
  _volume = std::clamp(volume, 0.0f, 1.0f);
  VolumeChangedEvent.Raise(_volume);
}

bool SoundLayer::isActive() const {
  // Current is asked because getInstance would build a manager just to answer.
  auto current = SoundManager::Current();
  if (!current) return false;
  for (const auto& l : current->getLayers())
    if (l.get() == this) return true;
  return false;
}

void SoundLayer::addSound(const std::shared_ptr<SoundClip>& sound) {
  sounds.push_back(sound);
  // shared_from_this requires the layer itself to be owned by a shared_ptr.
  sound->SetParentLayer(shared_from_this());
}

std::shared_ptr<SoundClip> SoundLayer::getSoundByName(const std::string& name) const {
  // With duplicate names the clip listed first wins; clips without an asset are passed over.
  for (const auto& s : sounds)
    if (s && s->Clip() && s->Name() == name) return s;
  return nullptr;
}

bool SoundLayer::hasSound(const std::shared_ptr<SoundClip>& sound) const {
  return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
}

bool SoundLayer::hasSound(const std::string& name) const { return getSoundByName(name) != nullptr; }

}  // namespace KivUtils::Sound
