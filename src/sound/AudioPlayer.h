#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Controls.h"
#include "events/MouseEventType.h"
#include "sound/AudibleSound.h"
#include "sound/SoundClip.h"
#include "visual/ObjectSequence.h"

namespace KivUtils::Sound {

class SoundManager;

// The song screen: plays "Songs/cap" + globalIndex on the "VOICE" layer with play, pause, stop,
// a seek bar in seconds and a volume slider of its own (saved as the movie volume).
class AudioPlayer : public Engine::Component {
 public:
  static inline int globalIndex = 1;

  Engine::Handle<Engine::SceneObject> backBtn;
  Engine::Handle<Visual::ObjectSequence> image;
  Engine::Handle<Engine::UiButton> playButton;
  Engine::Handle<Engine::UiButton> stopButton;
  Engine::Handle<Engine::UiButton> pauseButton;
  Engine::Handle<Engine::UiSlider> seekBar;
  Engine::Handle<Engine::UiSlider> volume;
  bool seeking = false;
  std::shared_ptr<SoundManager> sManager;
  std::shared_ptr<SoundClip> mainClip;
  std::shared_ptr<AudibleSound> sound;
  std::shared_ptr<Engine::AudioClip> rAudio;

  static void Describe(Engine::Fields<AudioPlayer>& f) {
    f("backBtn", &AudioPlayer::backBtn)("image", &AudioPlayer::image)("playButton", &AudioPlayer::playButton)(
        "stopButton", &AudioPlayer::stopButton)("pauseButton", &AudioPlayer::pauseButton)(
        "seekBar", &AudioPlayer::seekBar)("volume", &AudioPlayer::volume);
  }

  void Play();
  void Pause();
  void Stop();
  void resetButtons();
  void doVolumeChange(float vol);
  void goBack(Engine::SceneObject* target, Events::MouseEventType type);
  void sound_SoundComplete(AudibleSound& finished);
  // Stops the song playing and starts song `index` (1-based) from its beginning.
  void changeSong(int index);
  // The song now loaded (1-based); 0 before start or when its resource is missing.
  int LoadedSong() const { return loadedSong; }

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void loadSong();
  void showPlaying(bool playing);
  int loadedSong = 0;
};

}  // namespace KivUtils::Sound
