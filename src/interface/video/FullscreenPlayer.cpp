/*
 * Plays the movie named by the pending configuration, either straight from the assets or through a
 * temporary copy, and lets playback events drive the controls and the way out of the scene.
 * LoadVideo starts a request, and the Ready or Started event then fills mediaPlayer, which tells
 * the other methods that a video can be controlled. OnFrame picks up finished copies, with request
 * numbers separating a current copy from an outdated one. Scene changes go through the navigator,
 * and those the player starts by itself wait until it has stopped loading.
 */
#include "interface/video/FullscreenPlayer.h"

#include <exception>
#include <filesystem>

#include "data/SaveDataManager.h"
#include "data/SettingsFactory.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Ui.h"
#include "interface/ActionList.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"
#include "logging/KIVLogger.h"

namespace KivUtils::Interface {
using Common::Logging::KIVLogger;

namespace {

constexpr float kSceneInitTimeout = 10;

// A movie names a file inside the read-only assets folder, nothing else.
bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Two dots are refused anywhere, so "a..b.mp4" fails as well as "../b.mp4". A zero character is
  // refused because C-style file calls would end the name there.
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

// Refreshes the settings field as well as returning it, so a caller can test the result and then
// use settings. Null means there are no settings, and callers need a fallback.
Data::ISettings* FullscreenPlayer::currentSettings() {
  // Read each time: the settings behind the factory can be replaced while the player lives.
  settings = Data::SettingsFactory::Settings();
  return settings;
}

MobileVideoPlaybackMode FullscreenPlayer::PlaybackMode() {
  Data::ISettings* s = currentSettings();
  if (!s) return MobileVideoPlaybackMode::FROM_STREAMING_ASSETS;
  // Only the exact number of FROM_FILE_SYSTEM selects copying; any other stored number falls back
  // to the assets.
  return s->MobileVideoPlaybackMode() == static_cast<int>(MobileVideoPlaybackMode::FROM_FILE_SYSTEM)
             ? MobileVideoPlaybackMode::FROM_FILE_SYSTEM
             : MobileVideoPlaybackMode::FROM_STREAMING_ASSETS;
}

void FullscreenPlayer::OnStart() {
  // The lambdas below capture this handle instead of the bare pointer, so a late call finds null
  // and does nothing.
  const Engine::Handle<FullscreenPlayer> self(this);
  UsesTempFiles = true;
  // The member hides the type of the same name inside this class, hence the namespace in front of
  // the type. A monitor that already exists is used before a new one is added.
  if (!SceneInitMonitor) SceneInitMonitor = Interface::SceneInitMonitor::Instance();
  if (!SceneInitMonitor) SceneInitMonitor = Add<Interface::SceneInitMonitor>();
  SceneInitMonitor->SetTimeout(kSceneInitTimeout);
  SceneInitMonitor->TimedOut.Subscribe(self, &FullscreenPlayer::SceneInitTimeout);

  if (isDebug) {
    // Started on its own (from the editor or a test run): play the stand-alone configuration,
    // once; a later visit plays what it is given.
    isDebug = false;
    if (!Data::SettingsFactory::Settings())
      Data::SettingsFactory::SetSettingsReference(&Data::SaveDataManager::getInstance());
    MovieConfig::Create({.targetMovie = "cap1part2.mp4",
                         .targetScene = "Interface",
                         .prevScene = "Interface",
                         .useLoadingScreen = true,
                         .showControlUI = true,
                         .showRestartAndContinue = true});
  }
  if (!navigator) navigator = Add<DefaultVideoPlayerNavigator>();

  video = GetOrAdd<Engine::VideoPlayback>();
  // Called for its side effect: the volume slider below reads the settings field.
  currentSettings();

  if (Engine::UiSlider* s = volumeSlider.Get()) {
    // Set without notifying, so showing the stored volume does not count as a change by the user.
    s->SetValueWithoutNotify(settings ? settings->MovieVolume() : 1.0f);
    s->onValueChanged.Subscribe(self, &FullscreenPlayer::movieVolumeChange);
  }
  if (Engine::UiButton* b = playButton.Get()) b->onClick.Subscribe(self, &FullscreenPlayer::Play);
  if (Engine::UiButton* b = pauseButton.Get()) b->onClick.Subscribe(self, &FullscreenPlayer::Pause);
  if (Engine::UiButton* b = stopButton.Get()) b->onClick.Subscribe(self, &FullscreenPlayer::Stop);
  if (Events::MouseEventSystem* b = backButton.Get()) b->MouseEvent.Subscribe(self, &FullscreenPlayer::goBack);
  if (Events::MouseEventSystem* b = skipButton.Get()) b->MouseEvent.Subscribe(self, &FullscreenPlayer::doSkip);

  Engine::VideoPlayback* v = video.Get();
  // Builds one handler per event type. Errors are subscribed separately because they carry a code
  // to pass on.
  auto report = [self](MediaPlayerEvent type) {
    return [self, type](Engine::VideoPlayback& p) {
      if (FullscreenPlayer* me = self.Get()) me->playerStateChanged(&p, type, Engine::VideoError::None);
    };
  };
  v->Ready.Subscribe(report(MediaPlayerEvent::ReadyToPlay));
  v->Started.Subscribe(report(MediaPlayerEvent::FirstFrameReady));
  v->Finished.Subscribe(report(MediaPlayerEvent::FinishedPlaying));
  v->Error.Subscribe([self](Engine::VideoPlayback& p, Engine::VideoError e, const std::string&) {
    if (FullscreenPlayer* me = self.Get()) me->playerStateChanged(&p, MediaPlayerEvent::Error, e);
  });
  NavigationEventSystem::getInstance()->NavigationCompleteEvent.Subscribe(self, &FullscreenPlayer::doNavComplete);

  // A movie action processed while this scene is current switches videos in place.
  ActionList::PlayerTakesConfig() = [self] {
    if (FullscreenPlayer* p = self.Get()) p->GetConfig();
  };

  // Comes last because it uses the navigator, the video component and the monitor set up above.
  GetConfig();
}

// Runs at start and again whenever the action list hands over a movie while this scene is current.
// Consuming empties the pending slot, so a configuration is taken once; finding none sends the
// player back to "Interface".
void FullscreenPlayer::GetConfig() {
  config = MovieConfig::Consume();
  if (VideoPlayerNavigator* nav = navigator.Get()) nav->config = config;
  canClick = true;
  if (!config) {
    KIVLogger::LogError("No MovieConfig was found, it was either already consumed, or never created!");
    whenNavigatorIdle([this] {
      if (VideoPlayerNavigator* nav = navigator.Get()) nav->loadScene("Interface");
    });
    return;
  }
  LoadVideo(config);
  // LoadVideo has just cleared mediaPlayer, so until a video is ready this switches only the
  // frame; showTransport sets play and pause when playback starts.
  SetControlUIVisibility(config->showControlUI);
  if (config->showRestartAndContinue) {
    showButton(backButton.Get(), false);
    showButton(skipButton.Get(), false);
    showButton(continueButton.Get(), true);
    showButton(restartButton.Get(), true);
    if (!buttonsWired_) {
      // Once: a second configuration must not make one click navigate twice.
      buttonsWired_ = true;
      const Engine::Handle<FullscreenPlayer> self(this);
      if (Engine::UiButton* b = continueButton.Get()) b->onClick.Subscribe(self, &FullscreenPlayer::doContinue);
      if (Engine::UiButton* b = restartButton.Get()) b->onClick.Subscribe(self, &FullscreenPlayer::doRestart);
    }
  } else {
    showButton(backButton.Get(), true);
    showButton(skipButton.Get(), config->skipable);
    showButton(restartButton.Get(), false);
    showButton(continueButton.Get(), false);
  }
  // Has to follow both branches, since the second one has just shown the back button.
  if (config->hideBackButton) showButton(backButton.Get(), false);
}

void FullscreenPlayer::showButton(Engine::Component* button, bool visible) {
  if (button) button->Object().SetActive(visible);
}

// Replaces whatever is playing or opening. A null movie only unloads and leaves the kept
// configuration as it is.
void FullscreenPlayer::LoadVideo(std::shared_ptr<MovieConfig> movie) {
  canClick = true;
  UnloadCurrentVideo();
  // A copy started for request 1 keeps copyRequest_ at 1. Once this line makes request_ 2,
  // pollCopy sees the difference and does not open that file.
  ++request_;
  doneSent_ = false;
  copyWanted_ = false;
  if (!movie) return;
  config = std::move(movie);
  if (!isPlainFileName(config->targetMovie)) {
    KIVLogger::LogError("Refusing to play \"" + config->targetMovie +
                        "\": a movie is named by its file name inside the assets folder.");
    // A refused name is handled like a video that has ended: the monitor stops waiting and the
    // navigator moves on, so the user is not left on a black screen.
    sceneReady();
    videoDone();
    return;
  }
  // FORCED_TEMP_FILE copies whatever the settings say; other types copy only when the playback
  // mode asks for it.
  const bool copy = config->type == MovieConfig::MovieType::FORCED_TEMP_FILE ||
                    (UsesTempFiles && PlaybackMode() == MobileVideoPlaybackMode::FROM_FILE_SYSTEM);
  if (!copy) {
    openDirect();
    return;
  }
  // One copy at a time: they all write the same "kiv_tmp." file.
  if (copy_) {
    // Only a flag is kept, not a queue. If three movies are requested during one copy, the last
    // one decides whether and what pollCopy copies next.
    copyWanted_ = true;
    return;
  }
  startCopy();
}

// Ends the wait for scene initialisation before the video is ready, so a slow opening does not run
// into the timeout.
void FullscreenPlayer::openDirect() {
  sceneReady();
  if (Engine::VideoPlayback* v = video.Get()) v->Open(config->targetMovie, Engine::VideoPathKind::Assets, true);
}

// Catches only a failure to start the copy. One that happens while copying shows in the task's
// result, which pollCopy reads; both end in playing from the assets.
void FullscreenPlayer::startCopy() {
  copyWanted_ = false;
  try {
    copy_ = Data::IOUtility::GetRawFileFromReadOnlyAsset(config->targetMovie);
    // Stamped only after the copy has started, so the number belongs to the task now in copy_.
    copyRequest_ = request_;
  } catch (const std::exception& e) {
    // No room for the copy (or no temporary name): play straight from the assets.
    copy_.reset();
    KIVLogger::LogError("Failed to load video from streaming assets!");
    Engine::Log::Warning(std::string("Playing ") + config->targetMovie + " from the assets instead: " + e.what());
    openDirect();
  }
}

void FullscreenPlayer::pollCopy() {
  if (!copy_ || !copy_->IsDone()) return;
  // copy_ is emptied before the result is handled, because startCopy below may fill it again. The
  // local pointer keeps the result alive until the end of the call.
  auto task = std::move(copy_);
  copy_.reset();
  if (copyRequest_ != request_) {
    // It answers a video that is no longer wanted; the file it wrote may be reused now.
    if (copyWanted_) startCopy();
    return;
  }
  const auto& result = task->Result();
  if (result.Success && result.FileName) {
    if (Engine::VideoPlayback* v = video.Get())
      v->Open(std::filesystem::absolute(*result.FileName).string(), Engine::VideoPathKind::Absolute, true);
    sceneReady();
    return;
  }
  KIVLogger::LogError("Failed to load video from streaming assets!");
  Engine::Log::Warning("Playing " + config->targetMovie + " from the assets instead: the temporary copy could not be written.");
  openDirect();
}

// Runs fn at once when the navigator is idle, otherwise from a routine. Callers capture this
// directly, so OnDestroyed has to keep stopping the routines.
void FullscreenPlayer::whenNavigatorIdle(std::function<void()> fn) {
  if (!Navigator::getInstance()->isLoading()) {
    fn();
    return;
  }
  // The function is passed as a parameter, not captured: a coroutine keeps its parameters in its
  // own frame, while captures would die with this temporary lambda at the end of the statement.
  StartRoutine([](std::function<void()> then) -> Engine::Routine {
    co_await Engine::Until{[] { return !Navigator::getInstance()->isLoading(); }};
    then();
  }(std::move(fn)));
}

void FullscreenPlayer::sceneReady() {
  if (Interface::SceneInitMonitor* m = SceneInitMonitor.Get()) m->InitDone();
}

// Leaves config in place, which is what lets Play load the same movie again after Stop.
void FullscreenPlayer::UnloadCurrentVideo() {
  // Also a video still opening: it must not start after it was replaced.
  if (Engine::VideoPlayback* v = video.Get()) v->Close();
  mediaPlayer = nullptr;
  // Follows Close, so a temporary copy is not cleaned up while the video is still reading it.
  CleanTempFiles();
  // Opaque black stays until playerStateChanged sets white for the next ready video.
  if (Engine::VideoDisplay* d = display.Get()) d->color = Engine::Color(0, 0, 0, 1);
  if (Engine::UiSlider* s = seekBar.Get()) {
    s->minValue = 0;
    s->maxValue = 0;
    s->SetValueWithoutNotify(0);
  }
}

void FullscreenPlayer::CleanTempFiles() {
  if (!UsesTempFiles) return;
  // A copy still being written belongs to a request that is over; it is cleaned once it finishes.
  Data::IOUtility::CleanTempFiles(PlaybackMode() == MobileVideoPlaybackMode::FROM_FILE_SYSTEM);
}

void FullscreenPlayer::playerStateChanged(Engine::VideoPlayback* player, MediaPlayerEvent type, Engine::VideoError errorCode) {
  switch (type) {
    case MediaPlayerEvent::ReadyToPlay:
    case MediaPlayerEvent::FirstFrameReady:
      // Ready and Started both come through here, so these steps can run twice for one video and
      // must stay repeatable.
      mediaPlayer = player;
      if (Engine::UiSlider* s = seekBar.Get()) {
        s->minValue = 0;
        s->maxValue = static_cast<float>(player->Duration());
      }
      player->SetVolume(currentSettings() ? settings->MovieVolume() : 1.0f);
      if (Engine::VideoDisplay* d = display.Get()) d->color = Engine::Color(1, 1, 1, 1);
      // Needs mediaPlayer set above; without it Play would find no video and load the movie all
      // over again.
      Play();
      break;
    case MediaPlayerEvent::FinishedPlaying:
      videoDone();
      break;
    case MediaPlayerEvent::Error:
      KIVLogger::LogError(std::string("Error playing video:") + Engine::VideoErrorName(errorCode));
      // An error leads back to "Interface" instead of through videoDone, so a movie that failed
      // does not count as watched.
      whenNavigatorIdle([this] {
        if (VideoPlayerNavigator* nav = navigator.Get()) nav->loadScene("Interface");
      });
      break;
  }
}

// Without a ready video this loads the kept configuration from the beginning, as after Stop. With
// one it just resumes.
void FullscreenPlayer::Play() {
  if (!checkVideo()) {
    LoadVideo(config);
    return;
  }
  mediaPlayer->Play();
  showTransport(true);
}

void FullscreenPlayer::Pause() {
  if (!checkVideo()) return;
  mediaPlayer->Pause();
  showTransport(false);
}

void FullscreenPlayer::Stop() {
  if (!checkVideo()) return;
  // Must come before unloading, which sets mediaPlayer to null.
  mediaPlayer->Stop();
  UnloadCurrentVideo();
  showTransport(false);
}

// Shows exactly one of the two buttons, and touches neither when the configuration hides the
// control UI.
void FullscreenPlayer::showTransport(bool playing) {
  if (!config || !config->showControlUI) return;
  showButton(pauseButton.Get(), playing);
  showButton(playButton.Get(), !playing);
}

void FullscreenPlayer::SetControlUIVisibility(bool state) {
  if (Engine::UiImage* frame = buttonFrame.Get()) frame->Object().SetActive(state);
  if (state && checkVideo()) {
    showButton(playButton.Get(), !mediaPlayer->IsPlaying());
    showButton(pauseButton.Get(), mediaPlayer->IsPlaying());
  }
}

// The setting is stored even when no video is ready; playerStateChanged applies it to the next
// one.
void FullscreenPlayer::movieVolumeChange(float value) {
  if (currentSettings()) settings->MovieVolume(value);
  if (checkVideo()) mediaPlayer->SetVolume(value);
}

void FullscreenPlayer::doSkip(Engine::SceneObject*, Events::MouseEventType type) {
  if (type != Events::MouseEventType::CLICK || !canClick || Navigator::getInstance()->isLoading()) return;
  // Closes the gate for further clicks until LoadVideo or GetConfig opens it again, so a double
  // click navigates once.
  canClick = false;
  if (VideoPlayerNavigator* nav = navigator.Get()) nav->doSkip();
}

void FullscreenPlayer::goBack(Engine::SceneObject*, Events::MouseEventType type) {
  if (type != Events::MouseEventType::CLICK || !canClick || !Navigator::getInstance()->sceneToLoad().empty()) return;
  canClick = false;
  if (VideoPlayerNavigator* nav = navigator.Get()) nav->goBack();
}

void FullscreenPlayer::doRestart() {
  // A scene name already set in the navigator means a change is under way, and another request is
  // ignored.
  if (!canClick || !Navigator::getInstance()->sceneToLoad().empty()) return;
  canClick = false;
  if (VideoPlayerNavigator* nav = navigator.Get()) nav->doRestart();
}

void FullscreenPlayer::doContinue() {
  if (!canClick || !Navigator::getInstance()->sceneToLoad().empty()) return;
  canClick = false;
  if (VideoPlayerNavigator* nav = navigator.Get()) nav->doContinue();
}

void FullscreenPlayer::videoDone() {
  if (Interface::SceneInitMonitor* m = SceneInitMonitor.Get(); m && !m->IsInitDone()) m->InitDone();
  // Once per video: the end of a video cut short with Escape must not move the chapter on twice.
  if (doneSent_) return;
  // Set before the wait, not after it: if Escape ends the video while the navigator is loading, a
  // Finished event arriving meanwhile already returns above.
  doneSent_ = true;
  whenNavigatorIdle([this] {
    if (VideoPlayerNavigator* nav = navigator.Get()) nav->videoDone();
  });
}

void FullscreenPlayer::loadScene(const std::string& levelName) {
  if (VideoPlayerNavigator* nav = navigator.Get()) nav->loadScene(levelName);
}

// Passes on the current configuration, because GetConfig gives it only to the navigator present at
// that moment. Null is accepted, and later navigation calls then do nothing.
void FullscreenPlayer::SetNavigator(VideoPlayerNavigator* nav) {
  navigator = nav;
  if (nav) nav->config = config;
}

// Opens the keyboard skip in OnFrame. The flag is not cleared afterwards, so it also holds for
// movies switched in place.
void FullscreenPlayer::doNavComplete(NavigationEventParamsRef) { sceneLoadFinished = true; }

void FullscreenPlayer::SceneInitTimeout() {
  KIVLogger::LogError("SceneInitMonitor timed out!");
  whenNavigatorIdle([this] {
    if (VideoPlayerNavigator* nav = navigator.Get()) nav->videoDone();
  });
}

// Each frame finishes a copy, then handles the skip keys, then moves either the video or the seek
// bar, depending on whether the user is dragging.
void FullscreenPlayer::OnFrame() {
  // Must precede the check below: while a copy is being made there is no mediaPlayer yet, and
  // returning first would leave the copy waiting for good.
  pollCopy();
  if (!checkVideo()) return;
  using Engine::Input;
  using Engine::Key;
  // Return respects the click gate, while Escape works even after it has closed. Keys count only
  // once navigation into the scene is complete.
  if (config && config->skipable && sceneLoadFinished &&
      (Input::KeyDown(Key::Escape) || (Input::KeyDown(Key::Return) && canClick))) {
    canClick = false;
    videoDone();
  }
  if (!checkVideo()) return;  // the navigator may have switched videos
  Engine::UiSlider* bar = seekBar.Get();
  // While dragging, the video is paused and follows the bar; otherwise the bar follows the video,
  // silently.
  if (seeking && bar) {
    if (mediaPlayer->IsPlaying()) mediaPlayer->Pause();
    mediaPlayer->Seek(bar->Value());
  } else if (bar) {
    bar->SetValueWithoutNotify(static_cast<float>(mediaPlayer->CurrentTime()));
  }
  if (Input::ButtonDown(0) && bar && Engine::Ui::PressedElement() == &bar->Object()) {
    Engine::Log::Info("should start seeking!");
    seeking = true;
  }
  // Releasing the button anywhere ends the drag, even off the bar. Playback then starts, also when
  // the video was paused before.
  if (Input::ButtonUp(0) && seeking) {
    Engine::Log::Info("should stop seeking!");
    seeking = false;
    Play();
  }
}

void FullscreenPlayer::OnDestroyed() {
  try {
    // Pending calls and routines go first, so none of them runs on a player that is being taken
    // down.
    CancelCalls();
    StopAllRoutines();
    CleanTempFiles();
  } catch (...) {  // nothing to be done about it any more
  }
}

}  // namespace KivUtils::Interface

KIV_COMPONENT(KivUtils::Interface::FullscreenPlayer);
