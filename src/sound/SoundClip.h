#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace KivUtils::Sound {

class AudibleSound;
class SoundLayer;

// One registered audio clip asset with its share (0…1) of its layer's volume.
//
// The clip refers to its layer weakly (the layer owns its clips). A clip whose layer has gone
// with a dropped sound manager still knows it had one, so playing it is refused as "not
// managed" rather than as "not on a layer".
class SoundClip : public std::enable_shared_from_this<SoundClip> {
 public:
  explicit SoundClip(std::shared_ptr<Engine::AudioClip> clip);

  std::shared_ptr<SoundLayer> ParentLayer() const { return _parentLayer.lock(); }
  // A different layer: enforceLayer(new, old), then stored. The same layer: nothing.
  void SetParentLayer(const std::shared_ptr<SoundLayer>& layer);
  void enforceLayer(const std::shared_ptr<SoundLayer>& newLayer, const std::shared_ptr<SoundLayer>& oldLayer);
  bool HasLayer() const { return _hasParentLayer; }       // set, even if since dropped
  bool LayerIsGone() const { return _hasParentLayer && _parentLayer.expired(); }

  float RelativeVolume() const { return _relativeVolume; }
  void SetRelativeVolume(float volume);  // clamped to 0…1
  const std::shared_ptr<Engine::AudioClip>& Clip() const { return _clip; }
  std::string Name() const;  // the asset's name; "" without an asset
  float Length() const;      // the asset's length in seconds

  // Plays on the default host through the current manager; nothing (and no log) without a layer.
  std::shared_ptr<AudibleSound> Play();

  // Text form in log lines: the asset's name.
  std::string ToString() const;

 private:
  std::weak_ptr<SoundLayer> _parentLayer;
  bool _hasParentLayer = false;
  std::shared_ptr<Engine::AudioClip> _clip;
  float _relativeVolume = 1;
};

}  // namespace KivUtils::Sound
