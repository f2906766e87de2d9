/*
 * Connects a row of song pictures to the player and keeps the highlight on the current song. Taps
 * arrive through the mouse event subscriptions made at start; song changes from elsewhere are
 * noticed by comparing the player's shared index with the last one shown.
 */
#include "app/SongList.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"
#include "sound/SoundManager.h"

KIV_COMPONENT(SongList);

using KivUtils::Sound::AudioPlayer;
using KivUtils::Sound::SoundManager;

void SongList::OnStart() {
  for (auto& song : songs)
    if (song)
      song->GetOrAdd<KivUtils::Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<SongList>(this),
                                                                                  &SongList::SongClicked);
  if (tapSound) tap = SoundManager::getInstance()->addSound(tapSound, SoundManager::SFX);
  highlight(AudioPlayer::globalIndex);
}

void SongList::OnFrame() {
  if (AudioPlayer::globalIndex != shown) highlight(AudioPlayer::globalIndex);
}

void SongList::SongClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type) {
  if (type != KivUtils::Events::MouseEventType::CLICK || !target) return;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    if (songs[i].Get() != target) continue;
    if (tap) tap->Play();
    // A tap during the bounce would otherwise start from a half-grown size, so the old tween is
    // ended and the scale put back to 1 first.
    Engine::Tweens::Kill(target->transform);
    target->transform.SetLocalScale({1, 1, 1});
    Engine::Tweens::PunchScale(target->transform, {0.18f, 0.18f, 0}, 0.3f, 6);
    // Songs count from 1 and the vector from 0: songs[2] is song 3.
    if (player) player->changeSong(static_cast<int>(i) + 1);
    highlight(static_cast<int>(i) + 1);
    return;
  }
}

void SongList::highlight(int song) {
  // Rings are matched by number, so a number outside the row, such as 0, turns them all off.
  shown = song;
  for (std::size_t i = 0; i < rings.size(); ++i)
    if (rings[i]) rings[i]->SetActive(static_cast<int>(i) + 1 == song);
}
