/*
 * Binds the saved settings and volumes once per process, colours an indicator by the last game's
 * result and lets buttons load scenes. The result travels through the static lastState: an
 * indicator reads it when it starts, and a button sets it back to -1 before loading, so an old
 * result is not carried into the chosen scene.
 */
#include "app/debug/DebugAids.h"

#include "data/SaveDataManager.h"
#include "data/SettingsFactory.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scenes.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Controls.h"
#include "sound/SoundManager.h"

KIV_COMPONENT(DebugBuildStateIndicator);
KIV_COMPONENT(DebugSceneButton);
KIV_COMPONENT(ActionListTester);

void DebugBuildStateIndicator::OnStart() {
  using KivUtils::Sound::SoundManager;
  // The flag is static, so this runs for the first indicator only; the settings reference must be
  // set before Settings() is read.
  if (firstConstruct) {
    firstConstruct = false;
    KivUtils::Data::SettingsFactory::SetSettingsReference(&KivUtils::Data::SaveDataManager::getInstance());
    auto* settings = KivUtils::Data::SettingsFactory::Settings();
    auto sound = SoundManager::getInstance();
    sound->getLayerByName(SoundManager::BACKGROUND)->SetVolume(settings->backgroundVolume());
    sound->getLayerByName(SoundManager::SFX)->SetVolume(settings->sfxVolume());
    sound->getLayerByName(SoundManager::VOICE)->SetVolume(settings->voiceVolume());
  }
  if (DebugBuildGameEndState::lastState != -1)
    if (auto* r = sRenderer.Get())
      r->color = DebugBuildGameEndState::lastState == 1 ? Engine::Color{0, 1, 0, 1} : Engine::Color{1, 0, 0, 1};
}

void DebugSceneButton::OnCreate() {
  auto& children = Object().Children();
  if (!children.empty())
    if (auto* label = children.front()->Get<Engine::TextLabel>()) label->text = Object().Name();
  if (auto* button = Get<Engine::UiButton>()) {
    Engine::Handle<DebugSceneButton> self(this);
    // The handle is resolved at click time, so a button that is gone by then is skipped.
    button->onClick.Subscribe([self] {
      if (DebugSceneButton* b = self.Get()) b->Open();
    });
  }
}

void DebugSceneButton::Open() {
  DebugBuildGameEndState::lastState = -1;
  Engine::Scenes::Load(Object().Name());
}
