/*
 * Keeps an ordered clip list, the index of the clip in turn and the sound playing it. Play()
 * restarts at index 0, whereas PlayNext() plays the current index without advancing it. The object
 * must be owned by a shared_ptr, because the completion handler reaches it through
 * weak_from_this().
 */
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/events/Event.h"

namespace KivUtils::Sound {

class AudibleSound;
class SoundClip;
class SoundManagerEventProccessor;
class SoundPlaylist;

using PlaylistDelegate = std::function<void(SoundPlaylist& playlist)>;

// Clips played one after another on a host scene object (made by SoundManager::createPlaylist).
class SoundPlaylist : public std::enable_shared_from_this<SoundPlaylist> {
 public:
  SoundPlaylist(std::vector<std::shared_ptr<SoundClip>> sounds, Engine::SceneObject* host);
  ~SoundPlaylist();

  Engine::Event<SoundPlaylist&> PlaylistComplete;
  // Raised once PlayNext() has run for the new index, so handlers already see that index.
  Engine::Event<SoundPlaylist&> PlaylistJump;

  bool isPlaying() const { return _isPlaying; }
  int currentSoundIndex() const { return _currentSoundIndex; }
  float totalLength() const;
  const std::shared_ptr<AudibleSound>& CurrentSound() const { return _currentSound; }

  void Play();
  void PlayNext();
  void stopAndGoto(int soundIndexInPlaylist);
  void StopCurrent();
  void Stop();
  // A completion that arrives while paused is ignored, even if the sound itself was left running.
  void PausePlaylist(bool pauseCurrent);
  void UnPausePlayList(bool unPauseCurrentSound);
  void currentSoundDone(AudibleSound& sound);

 private:
  void unsubscribeCurrent();
  bool _isPlaying = false;
  Engine::Handle<SoundManagerEventProccessor> proccessor;
  Engine::Handle<Engine::SceneObject> host;
  std::shared_ptr<AudibleSound> _currentSound;
  // 0 stands for no subscription held.
  Engine::SubscriptionId currentSubscription = 0;
  int _currentSoundIndex = 0;
  std::vector<std::shared_ptr<SoundClip>> sounds;
};

}  // namespace KivUtils::Sound
