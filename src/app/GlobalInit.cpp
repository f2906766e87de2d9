/*
 * Starts the application in stages, from logging and platform services to the first scene.
 * OnCreate sets up the services and waits for their completion event, which starts the routine
 * DoGlobalInit. That routine applies the stored settings to the engine and the sound layers, then
 * goes through versionCheckDone to openLogo. There DirectScene decides between a scene asked for
 * by name and the usual logo film.
 */
#include "app/GlobalInit.h"

#include <utility>

#include "app/GameSettings.h"
#include "app/PlatformServicesInit.h"
#include "app/ProductConfig.h"
#include "data/ConnectivityChecker.h"
#include "data/SaveDataManager.h"
#include "data/SettingsFactory.h"
#include "engine/app/Platform.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scenes.h"
#include "interface/MainInterface.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "interface/profiles/ChildProfiles.h"
#include "interface/video/MovieConfig.h"
#include "logging/KIVLogger.h"
#include "logging/MainThreadTracker.h"
#include "logging/online/OnlineLogger.h"
#include "sound/SoundManager.h"

using KivUtils::Interface::Standalone::VersionCheckState;

void GlobalInit::OnCreate() {
  Engine::Platform::SetRunInBackground(true);
  Object().Add<KivUtils::Common::Logging::MainThreadTracker>();
  auto* services = Object().Add<PlatformServicesInit>();
  // The rest of the startup hangs on this event; without the subscription no scene would be opened
  // from here.
  services->PlatformServicesInitComplete.Subscribe(Engine::Handle<GlobalInit>(this), &GlobalInit::ServicesInitComplete);
  KivUtils::Common::Logging::KIVLogger::Init();
  KivUtils::Common::Logging::Online::OnlineLogger::InitializeInternalLogger();
  KivUtils::Common::Logging::KIVLogger::RegisterLogger(
      std::make_shared<KivUtils::Common::Logging::Online::OnlineLogger>());
}

// The result is only logged: startup goes on in the same way when the services report failure.
void GlobalInit::ServicesInitComplete(bool result) {
  Engine::Log::Info(result ? "True" : "False");
  // A film scene asked for by name plays its stand-alone configuration.
  KivUtils::Interface::FullscreenPlayerDebug() = DirectScene == "VideoPlayer" || DirectScene == "AndroidVideoPlayer";
  Engine::Platform::SetSleepTimeout(Engine::Platform::NeverSleep);
  StartRoutine(DoGlobalInit(this));
}

Engine::Routine GlobalInit::DoGlobalInit(Engine::Handle<GlobalInit> self) {
  // The object may be destroyed during this wait, so the handle is tested before self is used.
  co_await Engine::FrameEnd{};
  if (!self) co_return;
  using namespace KivUtils;
  // The factory must be given its settings store before Settings() is asked for it below.
  Data::SettingsFactory::SetSettingsReference(&Data::SaveDataManager::getInstance());
  // Games keep their results for the child who plays (the first child's file is "default").
  Interface::ChildProfiles::Instance();
  Data::ISettings* settings = Data::SettingsFactory::Settings();
  // The connection is checked only when videos are not stored offline.
  if (!settings->OfflineVideoStorage()) Data::ConnectivityChecker::CheckInternet();
  Interface::Navigator::getInstance()->setLoadingScreenTemplate<Interface::LoadingScreen>(self->loadingScreenTemplate);
  // The level is set only when it differs from the current one, which spares a needless change.
  if (Engine::Platform::QualityLevel() != settings->QualityLevel())
    Engine::Platform::SetQualityLevel(settings->QualityLevel());
  auto sound = Sound::SoundManager::getInstance();
  auto volume = [&](const std::string& layer, float v) {
    // A layer that is not found is skipped, and the remaining volumes are still applied.
    if (auto l = sound->getLayerByName(layer)) l->SetVolume(v);
  };
  volume(Sound::SoundManager::BACKGROUND, settings->backgroundVolume());
  volume(Sound::SoundManager::SFX, settings->sfxVolume());
  volume(Sound::SoundManager::VOICE, settings->voiceVolume());
  self->versionCheckDone(VersionCheckState::OK);
}

// The state changes only the log line; each outcome, a failed check included, goes on to openLogo.
void GlobalInit::versionCheckDone(VersionCheckState state) {
  switch (state) {
    case VersionCheckState::OK: Engine::Log::Info("Client has right version."); break;
    case VersionCheckState::NEWER_ON_SERVER: Engine::Log::Info("Server has newer version!"); break;
    default: Engine::Log::Info("Version check failed, move on!"); break;
  }
  openLogo();
}

void GlobalInit::openLogo() {
  using KivUtils::Interface::MovieConfig;
  if (!DirectScene.empty()) {
    // Taking the name also empties DirectScene, so the request is used once and a later call would
    // play the logo film. The local copy is still needed for loading and for the error message.
    const std::string scene = std::exchange(DirectScene, std::string());
    KivUtils::Interface::MainInterface::firstRunFilm = false;
    // A game opened by name is the chosen game, as from its menu button: its closing scene
    // speaks its own line and plays it again.
    if (Engine::Scenes::Exists(scene)) GameSettings::Choose(scene);
    // A scene that fails to load does not end the startup: the error is logged and the logo film
    // follows.
    if (Engine::Scenes::LoadNow(scene)) return;
    Engine::Log::Error("Could not open the scene \"" + scene + "\"; starting as usual");
  }
  // The film is described before the player scene is requested. Both neighbouring scenes are
  // "Interface", so the main interface is named whichever way the film is left.
  MovieConfig::Create({.targetMovie = "logo.mp4",
                       .targetScene = "Interface",
                       .prevScene = "Interface",
                       .skipable = false,
                       .type = MovieConfig::MovieType::FORCED_TEMP_FILE,
                       .hideBackButton = true});
  KivUtils::Interface::Navigator::getInstance()->LoadLevel("VideoPlayer");
}

KIV_COMPONENT(GlobalInit);
