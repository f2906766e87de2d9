/*
 * Wires the home screen's buttons and panels and carries their events. OnCreate subscribes to the
 * settings store, then OnStart either leaves for the introduction film or connects the controls.
 * The settings, contents and parent buttons pass through ParentGate to open(), which records the
 * panel in activeCanvas, the handle that the closing and resolution steps also consult or change.
 * A closed panel comes back through uiElementClosed to afterClose, which restores the world's
 * pointer events. A resolution request is applied at once, and MessageBox then decides whether it
 * is stored or undone.
 */
#include "interface/MainInterface.h"

#include "interface/ParentGate.h"

#include "app/LanguageProvider.h"
#include "app/ProductConfig.h"
#include "common/StringUtils.h"
#include "data/SettingsFactory.h"
#include "engine/app/Platform.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "events/MouseEventProccessor.h"
#include "events/MouseEventSystem.h"
#include "interface/ActionList.h"
#include "interface/CapButton.h"
#include "interface/ParentGate.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"
#include "interface/profiles/ChildProfiles.h"
#include "interface/profiles/UiKit.h"
#include "interface/video/MovieConfig.h"
#include "interface/video/VideoDownloader.h"
#include "sound/SoundManager.h"
#include "visual/KIVCam.h"

KIV_COMPONENT(KivUtils::Interface::MainInterface);

namespace KivUtils::Interface {

using Data::SettingsType;
using Events::MouseEventType;

void MainInterface::OnCreate() {
  CapButton::isIntroOffline = introIsOffline;
  settings = Data::SettingsFactory::Settings();
  ActionList::currentChapterIndex() = -1;
  if (ProductConfig* config = ProductConfig::getInstance(); config && config->showVersionText)
    VersionDisplayUtility::ShowAppVersion();
  if (settings)
    settingsSubscription_ =
        settings->SettingsChanged().Subscribe(Engine::Handle<MainInterface>(this), &MainInterface::settingsChange);
}

void MainInterface::OnDestroyed() {
  // The store outlives the scene (unless tests replaced it).
  if (settings && settingsSubscription_ && settings == Data::SettingsFactory::Settings())
    settings->SettingsChanged().Unsubscribe(settingsSubscription_);
  settingsSubscription_ = 0;
}

void MainInterface::OnStart() {
  Navigator::getInstance();
  if (Engine::SceneObject* v = versionIndicator.Get()) {
    Engine::Log::Warning("Version indicator is deprecated, please remove it from the scene.");
    v->SetActive(false);
  }
  // Returning here leaves the controls below unwired, since the scene is about to be left for the
  // film.
  if (settings && !settings->playedIntro() && hasIntro && firstRunFilm) {
    openIntro();
    return;
  }
  // The button is wired only if its panel exists, so a click has something to open.
  if (settingsButton && settingsCanvas) {
    settingsButton->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<MainInterface>(this),
                                                                               &MainInterface::settingsButtonClick);
    settingsCanvas->ElementClosed.Subscribe(Engine::Handle<MainInterface>(this), &MainInterface::uiElementClosed);
    settingsCanvas->ResolutionChangeRequested.Subscribe(Engine::Handle<MainInterface>(this), &MainInterface::resolutionChangeRequested);
  }
  if (cuprinsCanvas) cuprinsCanvas->ElementClosed.Subscribe(Engine::Handle<MainInterface>(this), &MainInterface::uiElementClosed);
  if (parentButton && parentView) {
    parentButton->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<MainInterface>(this),
                                                                             &MainInterface::parentClicked);
    parentView->ElementClosed.Subscribe(Engine::Handle<MainInterface>(this), &MainInterface::uiElementClosed);
  }
  if (profileScreen) {
    profileScreen->ElementClosed.Subscribe(Engine::Handle<MainInterface>(this), &MainInterface::uiElementClosed);
    // The children's screen belongs to the first run, after the introduction film, as the film
    // does to the way in from the start-up sequence.
    if (firstRunFilm && !ChildProfiles::Instance().FirstRunDone()) open(profileScreen.Get());
  }
  if (cuprinsButton)
    cuprinsButton->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<MainInterface>(this), &MainInterface::cuprinsClicked);
}

void MainInterface::openIntro() {
  // A request made during a load is put off to openIntroWhenIdle, which calls this method again
  // once the navigator is free.
  if (Navigator::getInstance()->isLoading()) {
    StartRoutine(openIntroWhenIdle());
    return;
  }
  const auto type = Engine::Platform::IsMobile() && introIsOffline ? MovieConfig::MovieType::STREAMING_ASSETS
                                                                   : MovieConfig::MovieType::NORMAL;
  MovieConfig::Create({.targetMovie = "intro.mp4",
                       .targetScene = "Interface",
                       .prevScene = "Interface",
                       .useLoadingScreen = true,
                       .type = type});
  // Set before navigation starts, so the return to "Interface" finds the film played and OnStart
  // goes on to wire the menu.
  if (settings) settings->playedIntro(true);
  NavigationEventSystem::getInstance()->dispatchNavivigationStartEvent(
      MakeNavigationRequest(NavigationEventParams::NavigationTargetType::MOVIE, "intro"));
}

Engine::Routine MainInterface::openIntroWhenIdle() {
  // Waits for at least one frame end before the first check.
  do {
    co_await Engine::FrameEnd{};
  } while (Navigator::getInstance()->isLoading());
  openIntro();
}

// Only the layer whose volume changed is touched; other setting types are ignored here.
void MainInterface::settingsChange(SettingsType type) {
  if (!settings) return;
  auto sound = Sound::SoundManager::getInstance();
  switch (type) {
    case SettingsType::BACKGROUND_VOLUME:
      sound->getLayerByName(Sound::SoundManager::BACKGROUND)->SetVolume(settings->backgroundVolume());
      break;
    case SettingsType::SFX_VOLUME: sound->getLayerByName(Sound::SoundManager::SFX)->SetVolume(settings->sfxVolume()); break;
    case SettingsType::VOICE_VOLUME:
      sound->getLayerByName(Sound::SoundManager::VOICE)->SetVolume(settings->voiceVolume());
      break;
    default: break;
  }
}

void MainInterface::open(InterfaceCanvasElement* panel) {
  if (!panel) return;
  // The previous panel is hidden directly, not through closeMe, so the two never show together.
  // Opening the panel that is already current just activates it again.
  if (InterfaceCanvasElement* current = activeCanvas.Get(); current && current != panel) current->Hide();
  activeCanvas = panel;
  panel->Activate();
}

bool MainInterface::ParentPanelOpen() const {
  const InterfaceCanvasElement* panel = activeCanvas.Get();
  // activeCanvas can still name a panel that has been hidden, so being recorded there is not
  // enough.
  if (!panel || !panel->IsShown()) return false;
  // The children's screen also opens without the gate on the first run, so it counts only while it
  // reports a parent present.
  if (panel == profileScreen.Get()) return profileScreen->ParentPresent();
  return panel == settingsCanvas.Get() || panel == cuprinsCanvas.Get() || panel == parentView.Get();
}

// Both panels are for parents (a child could mute the voice or change the resolution there).
void MainInterface::openGuarded(Engine::Handle<InterfaceCanvasElement> panel) {
  // Handles are captured instead of raw pointers and tested when the gate calls back, so nothing
  // opens if the menu or the panel is gone by then.
  ParentGate::Guard([self = Engine::Handle<MainInterface>(this), panel] {
    if (self && panel) self->open(panel.Get());
  });
}

void MainInterface::settingsButtonClick(Engine::SceneObject*, MouseEventType type) {
  if (type == MouseEventType::CLICK && settingsCanvas) openGuarded(settingsCanvas.Get());
}

void MainInterface::cuprinsClicked(Engine::SceneObject*, MouseEventType type) {
  if (type == MouseEventType::CLICK && cuprinsCanvas) openGuarded(cuprinsCanvas.Get());
}

void MainInterface::parentClicked(Engine::SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !parentView) return;
  if (target) UiKit::Answer(*target);
  openGuarded(parentView.Get());
}

void MainInterface::uiElementClosed(InterfaceCanvasElement* element) { StartRoutine(afterClose(element)); }

Engine::Routine MainInterface::afterClose(Engine::Handle<InterfaceCanvasElement> element) {
  // During these two frame ends activeCanvas still names the closed panel, which lets the check
  // below tell a newly opened overlay from it.
  co_await Engine::FrameEnd{};
  co_await Engine::FrameEnd{};
  // Another overlay (the resolution question) may have opened meanwhile: it keeps the pointer.
  if (activeCanvas && activeCanvas != element) co_return;
  Events::MouseEventProccessor::Instance()->captureEvents(true);
  activeCanvas.Reset();
  // With offline video storage on and the video check not yet run, the user gets an OK notice. The
  // box becomes the active overlay and turns the world's pointer events off again in Activate.
  if (VideoDownloader::VideoState() == VideoDownloader::State::CEHCK_NOT_RUN && settings &&
      settings->OfflineVideoStorage() && messageBox) {
    messageBox->Activate(MessageBox::MessageBoxType::OK,
                         Common::LanguageProvider::currentLanguage().getText("VIDEO_CEHCK_NOT_RUN"), 0);
    activeCanvas = messageBox.Get();
  }
}

void MainInterface::applyResolution(Common::Resolution r) {
  // Without a settings store the window is not full screen.
  Engine::Platform::SetResolution(r.width, r.height, settings ? settings->isFullScreen() : false);
  // The camera gets the same size, so its aspect follows the screen both when a resolution is
  // tried and when it is undone.
  if (Visual::KIVCam* cam = Visual::KIVCam::Instance()) cam->updateAspect(r.width, r.height);
}

void MainInterface::resolutionChangeRequested(const std::string& newRes) {
  // Closed before the text is parsed, so the panel goes away even when the resolution turns out to
  // be unreadable.
  if (settingsCanvas) settingsCanvas->closeMe();
  Common::Resolution r;
  try {
    r = Common::StringUtils::stringToResolution(newRes);
  } catch (const std::invalid_argument& e) {
    Engine::Log::Error(e.what());
    // The current resolution stays, and no question is asked.
    return;
  }
  // Read before applyResolution changes the screen: this is the value a NO goes back to.
  if (settings) oldResolution = settings->getActualCurrentResolution();
  applyResolution(r);
  // Without a box the new resolution stays on screen, but it is not written to the settings here.
  if (!messageBox) return;
  messageBox->Activate(MessageBox::MessageBoxType::YES_NO_TIMEOUT, RESOLUTION_QUESTION, RESOLUTION_SECONDS);
  // If the settings panel reports its closing, afterClose finds the box here two frames later and
  // leaves the pointer to it.
  activeCanvas = messageBox.Get();
  // Must follow Activate, which clears the subscribers of MessageBoxButtonPressed; subscribed
  // earlier, the answer would be lost. The same clearing keeps a second request from calling
  // resolutionAnswer twice.
  messageBox->MessageBoxButtonPressed.Subscribe(Engine::Handle<MainInterface>(this), &MainInterface::resolutionAnswer);
}

void MainInterface::resolutionAnswer(MessageBox::MessageBoxButton pressed) {
  activeCanvas.Reset();
  if (pressed == MessageBox::MessageBoxButton::YES) {
    // Stores the resolution actually in use, not the text that was requested.
    if (settings) settings->resolution(settings->getActualCurrentResolution());
    return;
  }
  // Reached by NO and by the countdown, which answers NO after 15 seconds. The stored setting was
  // not changed, so only the screen and camera need to go back.
  applyResolution(oldResolution);
}

}  // namespace KivUtils::Interface
