#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"
#include "sound/AudioPlayer.h"
#include "sound/SoundClip.h"

// The songs of the song screen as a row of pictures: a tap on song N starts it on the player
// (setting AudioPlayer::globalIndex), and the song playing is the one lifted and ringed.
class SongList : public Engine::Component {
 public:
  Engine::Handle<KivUtils::Sound::AudioPlayer> player;
  std::vector<Engine::Handle<Engine::SceneObject>> songs;  // song 1 first
  std::vector<Engine::Handle<Engine::SceneObject>> rings;  // the highlight of each song, optional
  std::shared_ptr<Engine::AudioClip> tapSound;

  static void Describe(Engine::Fields<SongList>& f) {
    f("player", &SongList::player)("songs", &SongList::songs)("rings", &SongList::rings)("tapSound", &SongList::tapSound);
  }

  void SongClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  int Shown() const { return shown; }

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void highlight(int song);
  int shown = 0;
  std::shared_ptr<KivUtils::Sound::SoundClip> tap;
};
