/*
 * Makes the product's configuration reachable across scenes and feeds its values to the settings
 * store, the version check, the chapter list and the sound manager. OnCreate registers the
 * instance before it connects the others, because their callbacks look it up at the moment they
 * are called instead of holding a pointer. Saved volumes reach each newly created sound manager
 * through a subscription that ResetForTests ends. A separate helper draws the version text in the
 * corner that the configuration names.
 */
#include "app/ProductConfig.h"

#include "data/API/VersionCheck.h"
#include "data/SaveDataManager.h"
#include "data/SettingsFactory.h"
#include "engine/render/Window.h"
#include "engine/app/Platform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/text/Font.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Canvas.h"
#include "interface/ActionList.h"
#include "sound/SoundManager.h"
#include "visual/KIVCam.h"
#include "engine/scene/Loop.h"

namespace {
// A function-local static is built at first use, so code that runs during static initialisation
// can already reach it.
Engine::Handle<ProductConfig>& instance() {
  static Engine::Handle<ProductConfig> h;
  return h;
}
// Zero stands for "not subscribed".
Engine::SubscriptionId& soundSubscription() {
  static Engine::SubscriptionId id = 0;
  return id;
}

// What the settings store and the version check need to know of this product and platform.
void connectStores() {
  // These callbacks may run when no configuration exists; the file names then read "UNDEFINED" and
  // the package name is empty.
  auto& hooks = KivUtils::Data::SaveDataManager::PlatformHooks();
  hooks.settingsFileNames = [] {
    ProductConfig* p = ProductConfig::getInstance();
    return p ? std::make_pair(p->SAVEFILE_FOLDER_NAME, p->SETTINGS_FILE_NAME)
             : std::make_pair(std::string("UNDEFINED"), std::string("UNDEFINED"));
  };
  hooks.qualityLevelNames = [] { return Engine::Platform::QualityLevelNames(); };
  hooks.currentQualityLevel = [] { return Engine::Platform::QualityLevel(); };
  hooks.currentResolution = [] {
    int w = 0, h = 0;
    Engine::Window::Size(w, h);
    return KivUtils::Common::Resolution{w, h};
  };
  KivUtils::Interface::Standalone::VersionCheck::PackageNameSource = [] {
    ProductConfig* p = ProductConfig::getInstance();
    return p ? p->PACKAGE_NAME : std::string();
  };
  // A volume changed in the settings reaches its sound layer at once.
  static bool subscribed = false;
  // connectStores runs for each configuration created, but this listener needs no instance and is
  // added once per process. A second one would set every changed volume twice.
  if (!subscribed) {
    subscribed = true;
    KivUtils::Data::SaveDataManager::LayerVolumeChanged().Subscribe([](const std::string& layer, float volume) {
      if (auto l = KivUtils::Sound::SoundManager::getInstance()->getLayerByName(layer)) l->SetVolume(volume);
    });
  }
}
}  // namespace

ProductConfig* ProductConfig::getInstance() { return instance().Get(); }

namespace {
// Starts clean at every reset of the frame loop (each test, the end of a run).
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { ProductConfig::ResetForTests(); }), true);
}  // namespace

void ProductConfig::ResetForTests() {
  instance().Reset();
  // The id must be used before it is cleared, or the old subscription could no longer be ended.
  if (soundSubscription()) KivUtils::Sound::SoundManager::OnSoundManagerCreated.Unsubscribe(soundSubscription());
  soundSubscription() = 0;
}

void ProductConfig::OnCreate() {
  Engine::Log::Info("VERSION:" + VERSION_STRING);
  // Without this the object would go away with the scene that created it, and getInstance would
  // give null from then on.
  Engine::World::KeepAcrossScenes(&Object());
  instance() = this;
  connectStores();

  std::string undefined;
  // Gathers the names of text fields still at their placeholder. If PACKAGE_NAME is one and there
  // are no chapters, the warning lists "PACKAGE_NAME,chapters".
  Engine::ForEachTextField(*this, [&](const std::string& name, std::string& value) {
    if (value == "UNDEFINED") undefined += (undefined.empty() ? "" : ",") + name;
  });
  if (chapters.empty()) undefined += std::string(undefined.empty() ? "" : ",") + "chapters";
  // An object named CONFIG_DEBUG may stay incomplete without a warning.
  if (!undefined.empty() && Object().Name() != "CONFIG_DEBUG")
    Engine::Log::Warning("The following are/is UNDEFINED: " + undefined);

  for (auto& chapter : chapters) KivUtils::Interface::ActionList::AddCapitol(chapter.elements);

  // The callback asks getInstance instead of capturing this, so a manager created after the
  // configuration has gone finds null and is left as it is.
  soundSubscription() = KivUtils::Sound::SoundManager::OnSoundManagerCreated.Subscribe(
      [](KivUtils::Sound::SoundManager& m) {
        if (ProductConfig* p = getInstance()) p->SoundManagerCreated(m);
      });
  KivUtils::Sound::SoundManager::setMixer(defaultAudioMixer);
}

void ProductConfig::OnDestroyed() {
  // A configuration that has already been replaced must not clear the instance and subscription of
  // its successor.
  if (instance() == this) ResetForTests();
}

void ProductConfig::SoundManagerCreated(KivUtils::Sound::SoundManager& sManager) {
  Engine::Log::Info("Sound Manager recreated aplying volume!");
  auto* settings = KivUtils::Data::SettingsFactory::Settings();
  if (!settings) return;  // before start-up has bound the settings there is nothing saved to apply
  // A layer that this manager does not have is passed over, and the others still get their
  // volumes.
  auto apply = [&](const std::string& layer, float volume) {
    if (auto l = sManager.getLayerByName(layer)) l->SetVolume(volume);
  };
  apply(KivUtils::Sound::SoundManager::SFX, settings->sfxVolume());
  apply(KivUtils::Sound::SoundManager::VOICE, settings->voiceVolume());
  apply(KivUtils::Sound::SoundManager::BACKGROUND, settings->backgroundVolume());
}

void VersionDisplayUtility::ShowAppVersion() {
  Engine::SceneObject* canvasObject = Engine::World::Create("VersionCanvas");
  auto* canvas = canvasObject->Add<Engine::Canvas>();
  canvas->renderMode = Engine::CanvasMode::CameraSpace;
  if (auto* cam = KivUtils::Visual::KIVCam::Instance()) canvas->camera = cam->Get<Engine::Camera>();
  const auto& layers = Engine::SortingLayers::Names();
  // The last sorting layer together with a high order keeps the text in front of the scene.
  if (!layers.empty()) canvas->sortingLayerName = layers.back();
  canvas->sortingOrder = 9999;

  auto font = Engine::Resources::Load<Engine::Font>("Fonts & Materials/LiberationSans SDF");
  if (!font) {
    Engine::Log::Error("Font asset not found!");
    return;
  }
  Engine::SceneObject* textObject = Engine::World::Create("VersionText", canvasObject);
  auto* label = textObject->Add<Engine::TextLabel>();
  label->font = font;
  label->fontSize = 20;
  label->outlineWidth = 0.24f;
  // Taps go through the text to whatever lies beneath it.
  label->raycastTarget = false;

  Engine::TextAlignment align = Engine::TextAlignment::TopRight;
  Engine::Vec2 corner{1, 1};
  ProductConfig* config = ProductConfig::getInstance();
  // Without a configuration the text goes to the top right.
  switch (config ? config->versionDisplayAlignment : VersionDisplayAlignment::TopRight) {
    case VersionDisplayAlignment::TopLeft: align = Engine::TextAlignment::TopLeft; corner = {0, 1}; break;
    case VersionDisplayAlignment::TopRight: align = Engine::TextAlignment::TopRight; corner = {1, 1}; break;
    case VersionDisplayAlignment::BottomLeft: align = Engine::TextAlignment::BottomLeft; corner = {0, 0}; break;
    case VersionDisplayAlignment::BottomRight: align = Engine::TextAlignment::BottomRight; corner = {1, 0}; break;
  }
  label->alignment = align;
  // The outline material is optional: if it does not load, the label keeps the look its font gives
  // it.
  if (auto material = Engine::Resources::Load<Engine::Material>("Fonts & Materials/LiberationSans SDF - Outline"))
    label->SetMaterial(material);
  label->text = "v" + Engine::Platform::VersionText();
  auto* rect = textObject->GetOrAdd<Engine::UiRect>();
  // Anchors and pivot share one corner, so the text stays attached to it at any screen size.
  rect->anchorMin = corner;
  rect->anchorMax = corner;
  rect->pivot = corner;
  // Clear of the screen's edges (rounded corners, notches): 4 % in from its corner.
  const Engine::Vec2 margin{0.04f * canvas->referenceResolution.x, 0.04f * canvas->referenceResolution.y};
  // The offset points inwards from the chosen corner. With a reference of 1920 x 1080 the margins
  // are 76.8 and 43.2, giving (-76.8, -43.2) at the top right and (76.8, 43.2) at the bottom left.
  rect->anchoredPosition = {corner.x > 0.5f ? -margin.x : margin.x, corner.y > 0.5f ? -margin.y : margin.y};
  rect->sizeDelta = {360, 48};  // room for "v" and a long version at size 20
}

KIV_COMPONENT(ProductConfig);
