/*
 * Ties an audio asset to a layer and keeps the clip's link and the layer's list in agreement:
 * SetParentLayer has enforceLayer edit the lists of both layers, then stores the link.
 */
#include "sound/SoundClip.h"

#include <algorithm>

#include "sound/SoundLayer.h"
#include "sound/SoundManager.h"

namespace KivUtils::Sound {

SoundClip::SoundClip(std::shared_ptr<Engine::AudioClip> clip) : _clip(std::move(clip)) {}

void SoundClip::SetParentLayer(const std::shared_ptr<SoundLayer>& layer) {
  auto old = _parentLayer.lock();
  // The flag is compared too: for a clip whose layer is gone, old is already null, and setting
  // null must still clear the flag.
  if (old == layer && _hasParentLayer == (layer != nullptr)) return;
  enforceLayer(layer, old);
  _parentLayer = layer;
  _hasParentLayer = layer != nullptr;
}

void SoundClip::enforceLayer(const std::shared_ptr<SoundLayer>& newLayer, const std::shared_ptr<SoundLayer>& oldLayer) {
  auto self = shared_from_this();
  if (oldLayer) std::erase(oldLayer->sounds, self);
  // SoundLayer::addSound has listed the clip before coming here, so the check prevents a second
  // entry.
  if (newLayer && !newLayer->hasSound(self)) newLayer->sounds.push_back(self);
}

void SoundClip::SetRelativeVolume(float volume) { _relativeVolume = std::clamp(volume, 0.0f, 1.0f); }

std::string SoundClip::Name() const { return _clip ? _clip->Name() : std::string(); }

float SoundClip::Length() const { return _clip ? static_cast<float>(_clip->Length()) : 0.0f; }

std::shared_ptr<AudibleSound> SoundClip::Play() {
  if (!_hasParentLayer) return nullptr;
  // Lists the clip again if its layer lacks it.
  if (auto layer = ParentLayer()) enforceLayer(layer, nullptr);
  auto manager = SoundManager::getInstance();
  return manager->Play(shared_from_this(), manager->DefaultSceneObject(), false);
}

std::string SoundClip::ToString() const { return _clip ? _clip->Name() : std::string("SoundClip"); }

}  // namespace KivUtils::Sound
