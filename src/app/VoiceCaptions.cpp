#include "app/VoiceCaptions.h"

#include <nlohmann/json.hpp>

#include "data/SettingsFactory.h"
#include "engine/core/World.h"
#include "engine/scene/Loop.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/TextAsset.h"
#include "sound/SoundManager.h"

KIV_COMPONENT(VoiceCaptions);

std::map<std::string, std::string> VoiceCaptions::Read() {
  std::map<std::string, std::string> out;
  auto asset = Engine::TextAsset::Load("Sounds/captions");
  if (!asset) {
    Engine::Log::Warning("No captions (Sounds/captions): spoken lines play without their words.");
    return out;
  }
  auto doc = nlohmann::json::parse(asset->Text(), nullptr, false);
  if (!doc.is_object()) {
    Engine::Log::Error("Sounds/captions is not a table of lines; spoken lines play without their words.");
    return out;
  }
  for (const auto& [path, text] : doc.items()) {
    if (!text.is_string()) continue;
    out[path.substr(path.find_last_of('/') + 1)] = text.get<std::string>();
  }
  return out;
}

namespace {
// The store logs each read of a flag never set; the answer is kept per store instead.
struct Cached {
  KivUtils::Data::ISettings* store = nullptr;
  bool on = true;
};
Cached& cached() {
  static Cached c;
  return c;
}
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { cached() = {}; }), true);
}  // namespace

bool VoiceCaptions::Enabled() {
  auto* settings = KivUtils::Data::SettingsFactory::Settings();
  if (!settings) return true;
  if (cached().store != settings) {
    bool on = true;
    cached() = {settings, settings->GetCustom(SETTING, on) ? on : true};
  }
  return cached().on;
}

void VoiceCaptions::SetEnabled(bool on) {
  auto* settings = KivUtils::Data::SettingsFactory::Settings();
  if (!settings) return;
  settings->SetCustom(SETTING, on);
  cached() = {settings, on};
}

void VoiceCaptions::OnCreate() {
  if (keepAcrossScenes) Engine::World::KeepAcrossScenes(&Object());
  lines = Read();
  show({});
}

void VoiceCaptions::OnLateFrame() {
  std::string text;
  auto manager = KivUtils::Sound::SoundManager::Current();
  if (manager && Enabled()) {
    // The line started last wins when two overlap.
    for (const auto& sound : manager->getAudibleSoundsByLayer(KivUtils::Sound::SoundManager::VOICE)) {
      if (!sound || !sound->isPlaying() || !sound->Sound()) continue;
      auto it = lines.find(sound->Sound()->Name());
      if (it != lines.end()) text = it->second;
    }
  }
  show(text);
}

void VoiceCaptions::show(const std::string& text) {
  if (label && text != label->text) label->text = text;
  showing = text;
  if (plate && plate->ActiveSelf() == text.empty()) plate->SetActive(!text.empty());
}
