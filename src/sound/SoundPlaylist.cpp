/*
 * Plays clips in turn by listening for the completion of the sound in play. When it fires,
 * currentSoundDone() moves the index on and calls PlayNext(), which drops the old subscription
 * before taking a new one, so at most one is held. _isPlaying decides whether a completion
 * advances the list.
 */
#include "sound/SoundPlaylist.h"

#include <stdexcept>
#include <string>

#include "sound/SoundManager.h"

namespace KivUtils::Sound {

SoundPlaylist::SoundPlaylist(std::vector<std::shared_ptr<SoundClip>> clips, Engine::SceneObject* hostObject)
    : host(hostObject), sounds(std::move(clips)) {
  if (hostObject) proccessor = hostObject->GetOrAdd<SoundManagerEventProccessor>();
}

SoundPlaylist::~SoundPlaylist() { unsubscribeCurrent(); }

float SoundPlaylist::totalLength() const {
  float total = 0;
  for (const auto& s : sounds)
    if (s) total += s->Length();
  return total;
}

void SoundPlaylist::Play() {
  _currentSoundIndex = 0;
  _isPlaying = true;
  PlayNext();
}

void SoundPlaylist::PlayNext() {
  _isPlaying = true;
  if (_currentSoundIndex < 0 || _currentSoundIndex >= static_cast<int>(sounds.size())) return;
  unsubscribeCurrent();
  _currentSound = SoundManager::getInstance()->Play(sounds[static_cast<std::size_t>(_currentSoundIndex)], host.Get(), false);
  if (!_currentSound) return;
  // The handler holds a weak reference, so a sound still playing does not keep the playlist alive.
  std::weak_ptr<SoundPlaylist> weak = weak_from_this();
  currentSubscription = _currentSound->SoundComplete.Subscribe([weak](AudibleSound& s) {
    if (auto self = weak.lock()) self->currentSoundDone(s);
  });
}

void SoundPlaylist::currentSoundDone(AudibleSound&) {
  if (!_isPlaying) return;
  // With three clips, a completion at index 1 starts clip 2; one at index 2 ends the playlist and
  // leaves the index at 2.
  if (_currentSoundIndex + 1 < static_cast<int>(sounds.size())) {
    ++_currentSoundIndex;
    PlayNext();
    PlaylistJump.Raise(*this);
  } else {
    _isPlaying = false;
    PlaylistComplete.Raise(*this);
  }
}

void SoundPlaylist::stopAndGoto(int i) {
  // An empty playlist refuses every index and reports -1 as the maximum; a refusal leaves the
  // current sound untouched.
  if (i < 0 || i >= static_cast<int>(sounds.size()))
    throw std::out_of_range("Index " + std::to_string(i) + " is out of range. Max index is: " +
                            std::to_string(static_cast<int>(sounds.size()) - 1));
  StopCurrent();
  _currentSoundIndex = i;
  PlayNext();
  PlaylistJump.Raise(*this);
}

void SoundPlaylist::StopCurrent() {
  // The subscription stays in place here, so the flag is cleared first to keep a completion raised
  // while stopping from advancing the list.
  _isPlaying = false;
  if (_currentSound) _currentSound->Stop();
}

void SoundPlaylist::Stop() {
  _isPlaying = false;
  if (_currentSound) {
    unsubscribeCurrent();
    _currentSound->Stop();
  }
}

void SoundPlaylist::PausePlaylist(bool pauseCurrent) {
  if (pauseCurrent && _currentSound) _currentSound->Pause(false);
  _isPlaying = false;
}

void SoundPlaylist::UnPausePlayList(bool unPauseCurrentSound) {
  _isPlaying = true;
  if (unPauseCurrentSound && _currentSound) _currentSound->Play();
}

void SoundPlaylist::unsubscribeCurrent() {
  if (_currentSound && currentSubscription) _currentSound->SoundComplete.Unsubscribe(currentSubscription);
  currentSubscription = 0;
}

}  // namespace KivUtils::Sound
