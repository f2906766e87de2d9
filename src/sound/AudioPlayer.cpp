/*
 * Drives one song at a time from buttons, a seek bar and a volume slider. loadSong turns
 * globalIndex into a registered clip, and Play turns that clip into a sound. While the sound
 * member is set, Play continues it and OnFrame moves the bar; once Stop or the end of the song
 * empties it, the next Play makes a new one.
 */
#include "sound/AudioPlayer.h"

#include <string>

#include "data/SettingsFactory.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Ui.h"
#include "events/MouseEventSystem.h"
#include "interface/ActionList.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

KIV_COMPONENT(KivUtils::Sound::AudioPlayer);

namespace KivUtils::Sound {

using Target = Interface::NavigationEventParams::NavigationTargetType;

void AudioPlayer::OnStart() {
  sManager = SoundManager::getInstance();
  loadSong();
  Play();
  if (volume) volume->onValueChanged.Subscribe([this](float v) { doVolumeChange(v); });
  if (playButton) playButton->onClick.Subscribe([this] { Play(); });
  if (pauseButton) pauseButton->onClick.Subscribe([this] { Pause(); });
  if (stopButton) stopButton->onClick.Subscribe([this] { Stop(); });
  if (backBtn)
    backBtn->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<AudioPlayer>(this),
                                                                         &AudioPlayer::goBack);
}

void AudioPlayer::loadSong() {
  // Songs count from 1 and pictures from 0: song 3 loads "Songs/cap3" and shows child 2.
  if (image) image->setCurrentChildIndex(globalIndex - 1);
  const std::string path = "Songs/cap" + std::to_string(globalIndex);
  rAudio = Engine::AudioClip::LoadResource(path);
  loadedSong = rAudio ? globalIndex : 0;
  if (!rAudio) {
    Engine::Log::Error("The song " + path + " was not found.");
    // With no clip, Play only puts the buttons back to their stopped state.
    mainClip.reset();
    return;
  }
  mainClip = sManager->addSound(rAudio, SoundManager::VOICE);
  if (seekBar) {
    seekBar->minValue = 0;
    seekBar->maxValue = static_cast<float>(rAudio->Length());
  }
}

void AudioPlayer::Play() {
  if (sound) {
    sound->Play();
  } else {
    if (!mainClip) {
      resetButtons();
      return;
    }
    sound = mainClip->Play();
    // The clip gives no sound once its layer is no longer managed, for example after a manager
    // reset.
    if (!sound) {
      resetButtons();
      return;
    }
    if (volume) {
      volume->maxValue = 1;
      float saved = 1;
      if (auto* settings = Data::SettingsFactory::Settings()) saved = settings->MovieVolume();
      // Without notifying, since doVolumeChange would write the value just read back to the
      // settings.
      volume->SetValueWithoutNotify(saved);
      // The song's own volume, not the layer's.
      sound->SetActualVolume(volume->Value());
    }
    sound->SoundComplete.Subscribe([this](AudibleSound& s) { sound_SoundComplete(s); });
  }
  showPlaying(true);
}

void AudioPlayer::Pause() {
  if (!sound) {
    resetButtons();
    return;
  }
  showPlaying(false);
  // False keeps the sound in the manager's playing list; the member keeps it too, so Play can
  // continue it.
  sound->Pause(false);
}

void AudioPlayer::Stop() {
  if (!sound) {
    resetButtons();
    return;
  }
  // The member is emptied and the handlers are cleared before the sound stops, so stopping it
  // cannot call back into the player.
  auto stopped = std::move(sound);
  sound.reset();
  stopped->SoundComplete.Clear();
  stopped->Stop();
  showPlaying(false);
}

void AudioPlayer::resetButtons() { showPlaying(false); }

void AudioPlayer::showPlaying(bool playing) {
  if (playButton) playButton->Object().SetActive(!playing);
  if (pauseButton) pauseButton->Object().SetActive(playing);
}

void AudioPlayer::sound_SoundComplete(AudibleSound&) {
  // Dropped so that the next Play makes a new sound. The routine raising the event holds its own
  // reference, so the sound outlasts this handler.
  sound.reset();
  showPlaying(false);
}

void AudioPlayer::doVolumeChange(float vol) {
  if (sound) sound->SetActualVolume(vol);
  if (auto* settings = Data::SettingsFactory::Settings()) settings->MovieVolume(vol);
}

void AudioPlayer::goBack(Engine::SceneObject*, Events::MouseEventType type) {
  if (type != Events::MouseEventType::CLICK) return;
  // Back to the chapter screen when a chapter is open; from the home screen there is no
  // chapter to show, so the home screen it came from opens again.
  if (Interface::ActionList::currentChapter()) {
    Interface::NavigationEventSystem::getInstance()->dispatchNavivigationStartEvent(
        Interface::MakeNavigationRequest(Target::CAPITOL, ""));
  } else {
    Interface::Navigator::getInstance()->LoadLevel("Interface");
  }
}

void AudioPlayer::changeSong(int index) {
  // Stop must come first: it empties the sound member, without which the last Play would continue
  // the old song.
  Stop();
  globalIndex = index;
  rAudio.reset();
  loadSong();
  Play();
}

void AudioPlayer::OnFrame() {
  if (!sound) {
    seeking = false;
    if (seekBar) seekBar->SetValueWithoutNotify(0);
    resetButtons();
    return;
  }
  if (!seekBar) return;
  // The press is looked at first: the bar has already moved to the pointer this frame, and
  // following the song would put it back.
  if (Engine::Input::ButtonDown(0) && Engine::Ui::PressedElement() == &seekBar->Object()) {
    Engine::Log::Info("should start seeking!");
    seeking = true;
  }
  // During a drag the bar belongs to the pointer and must not follow the song.
  if (!seeking) seekBar->SetValueWithoutNotify(sound->Position());
  if (Engine::Input::ButtonUp(0) && seeking) {
    Engine::Log::Info("should stop seeking!");
    seeking = false;
    sound->SetPosition(seekBar->Value());
    // An active pause button means the song was playing; a paused song only moves and waits for
    // Play.
    if (pauseButton && pauseButton->Object().ActiveSelf()) sound->Play();
  }
}

void AudioPlayer::OnDestroyed() {
  if (sound) {
    // The completion handler captures this, and the manager may hold the sound longer than the
    // player exists.
    sound->SoundComplete.Clear();
    sound->Stop();
  }
  sound.reset();
  mainClip.reset();
  rAudio.reset();
}

}  // namespace KivUtils::Sound
