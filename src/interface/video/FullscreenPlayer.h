#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/IOUtility.h"
#include "data/ISettings.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Controls.h"
#include "engine/video/VideoDisplay.h"
#include "engine/video/VideoPlayback.h"
#include "events/MouseEventSystem.h"
#include "interface/navigation/NavigationEventParams.h"
#include "interface/navigation/SceneInitMonitor.h"
#include "interface/video/MovieConfig.h"
#include "interface/video/VideoPlayerNavigator.h"

namespace KivUtils::Interface {

// What the media player reports, as the player sorts it.
enum class MediaPlayerEvent { ReadyToPlay, FirstFrameReady, FinishedPlaying, Error };

// The full-screen player of the "VideoPlayer" scene: consumes the pending movie configuration,
// plays the named video from the read-only assets (or from a temporary copy), offers its controls
// and hands over to its navigator when the video is over.
class FullscreenPlayer : public Engine::Component {
 public:
  static inline bool& isDebug = FullscreenPlayerDebug();

  Engine::Handle<Engine::UiImage> buttonFrame;
  Engine::Handle<Engine::UiButton> playButton;
  Engine::Handle<Engine::UiButton> pauseButton;
  Engine::Handle<Engine::UiButton> stopButton;
  Engine::Handle<Events::MouseEventSystem> backButton;
  Engine::Handle<Events::MouseEventSystem> skipButton;
  Engine::Handle<Engine::UiSlider> volumeSlider;
  Engine::Handle<Engine::UiSlider> seekBar;
  Engine::Handle<Engine::UiButton> continueButton;
  Engine::Handle<Engine::UiButton> restartButton;
  Engine::Handle<Engine::VideoDisplay> display;
  Engine::Handle<VideoPlayerNavigator> navigator;
  Engine::Handle<Engine::VideoPlayback> video;
  bool UsesTempFiles = false;
  std::shared_ptr<MovieConfig> config;
  bool canClick = false;
  Engine::VideoPlayback* mediaPlayer = nullptr;
  Data::ISettings* settings = nullptr;
  bool seeking = false;
  bool sceneLoadFinished = false;
  Engine::Handle<Interface::SceneInitMonitor> SceneInitMonitor;

  static void Describe(Engine::Fields<FullscreenPlayer>& f) {
    f("buttonFrame", &FullscreenPlayer::buttonFrame)("playButton", &FullscreenPlayer::playButton)(
        "pauseButton", &FullscreenPlayer::pauseButton)("stopButton", &FullscreenPlayer::stopButton)(
        "backButton", &FullscreenPlayer::backButton)("skipButton", &FullscreenPlayer::skipButton)(
        "volumeSlider", &FullscreenPlayer::volumeSlider)("seekBar", &FullscreenPlayer::seekBar)(
        "continueButton", &FullscreenPlayer::continueButton)("restartButton", &FullscreenPlayer::restartButton)(
        "display", &FullscreenPlayer::display)("navigator", &FullscreenPlayer::navigator)(
        "SceneInitMonitor", &FullscreenPlayer::SceneInitMonitor);
  }

  void GetConfig();
  void LoadVideo(std::shared_ptr<MovieConfig> movie);
  void UnloadCurrentVideo();
  void CleanTempFiles();
  bool checkVideo() const { return mediaPlayer != nullptr; }

  void Play();
  void Pause();
  void Stop();
  void movieVolumeChange(float value);

  void doSkip(Engine::SceneObject* target, Events::MouseEventType type);
  void goBack(Engine::SceneObject* target, Events::MouseEventType type);
  void doRestart();
  void doContinue();

  void videoDone();
  void loadScene(const std::string& levelName);
  void SetNavigator(VideoPlayerNavigator* nav);
  void SetControlUIVisibility(bool state);
  void playerStateChanged(Engine::VideoPlayback* player, MediaPlayerEvent type, Engine::VideoError errorCode);
  void doNavComplete(NavigationEventParamsRef param);
  void SceneInitTimeout();

  // Always FORCE_MF_HW; nothing reads it on this build.
  static VideoForceState DetectVideoForceState() { return VideoForceState::FORCE_MF_HW; }

  // The playback mode setting, FROM_STREAMING_ASSETS when there are no settings.
  MobileVideoPlaybackMode PlaybackMode();
  // True while a temporary copy is being made for the current video.
  bool IsCopying() const { return copy_ != nullptr; }

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void openDirect();
  void startCopy();
  void pollCopy();
  void sceneReady();
  Data::ISettings* currentSettings();
  // Navigation the player starts by itself waits until the navigator has finished revealing
  // this scene (it refuses loads until then).
  void whenNavigatorIdle(std::function<void()> fn);
  void showButton(Engine::Component* button, bool visible);
  void showTransport(bool playing);  // pause while playing, play otherwise (with the control UI)

  // Each LoadVideo starts a new request; a copy answering an older one is dropped.
  std::uint64_t request_ = 0;
  std::uint64_t copyRequest_ = 0;
  std::shared_ptr<Data::IOUtility::AssetTask> copy_;
  bool copyWanted_ = false;  // a copy waits for the previous one to let go of the "kiv_tmp." name
  bool doneSent_ = false;    // the navigator heard about the end of this video
  bool buttonsWired_ = false;
};

}  // namespace KivUtils::Interface
