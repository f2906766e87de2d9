#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/events/Event.h"

namespace KivUtils::Sound {

class SoundClip;

using VolumeDelegate = std::function<void(float newVolume)>;

// A named group of clips with one volume (0…1). Writing the volume clamps it and tells every
// subscriber, also when it did not change.
class SoundLayer : public std::enable_shared_from_this<SoundLayer> {
 public:
  explicit SoundLayer(std::string name);
  // The list is copied; its clips keep their parent layers.
  SoundLayer(std::string name, const std::vector<std::shared_ptr<SoundClip>>& soundsList);

  Engine::Event<float> VolumeChangedEvent;

  const std::string& Name() const { return _name; }
  float Volume() const { return _volume; }
  void SetVolume(float volume);
  // True while the current sound manager lists this layer.
  bool isActive() const;

  void addSound(const std::shared_ptr<SoundClip>& sound);
  std::vector<std::shared_ptr<SoundClip>> getSoundList() const { return sounds; }
  std::shared_ptr<SoundClip> getSoundByName(const std::string& name) const;
  bool hasSound(const std::shared_ptr<SoundClip>& sound) const;
  bool hasSound(const std::string& name) const;

 private:
  friend class SoundClip;
  std::string _name;
  float _volume = 1;
  std::vector<std::shared_ptr<SoundClip>> sounds;
};

}  // namespace KivUtils::Sound
