/*
 * Fills the settings panel from the stored settings and the platform, and writes the choices back
 * on Apply. prepare() sets up the option lists and button subscriptions once; each Activate() then
 * loads the current values into the controls before showing them. ApplySettings() stores the
 * values and either closes the panel after a short delay or, when another resolution was picked,
 * raises an event and leaves the closing to its listener. The choosers work by index, so the order
 * of their lists must match the numbers kept in the settings.
 */
#include "interface/SettingsCanvas.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "app/LanguageProvider.h"
#include "app/VoiceCaptions.h"
#include "data/SettingsFactory.h"
#include "engine/app/Platform.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::Interface::SettingsCanvas);

namespace KivUtils::Interface {

namespace {
const char* const kResolutions[] = {"1024x576", "1280x720", "1600x900", "1920x1080", "2560x1440"};
}

std::string SettingsCanvas::MapPlayBackModeToString(MobileVideoPlaybackMode mode) {
  auto& language = Common::LanguageProvider::currentLanguage();
  switch (mode) {
    case MobileVideoPlaybackMode::FROM_FILE_SYSTEM: return language.getText("MOBILE_VIDEO_PLAYBACK_MODE_FILE");
    case MobileVideoPlaybackMode::FROM_STREAMING_ASSETS:
      return language.getText("MOBILE_VIDEO_PLAYBACK_MODE_STREAMING_ASSETS");
  }
  // Reached by a number cast to the enum that matches neither case.
  throw std::out_of_range("mode");
}

std::string SettingsCanvas::QualityLevelText(const std::string& level) {
  std::string key = "QUALITY_";
  // The cast to unsigned char matters because toupper is undefined for negative char values.
  // "High" gives the key QUALITY_HIGH.
  for (char c : level) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string text = Common::LanguageProvider::currentLanguage().getText(key);
  // A level without an entry in the language table is shown under its platform name.
  return text.empty() ? level : text;
}

void SettingsCanvas::OnCreate() {
  InterfaceCanvasElement::OnCreate();
  prepare();
}

// Runs from OnCreate() or from the first Activate(), whichever comes first. The guard keeps the
// buttons from being subscribed twice.
void SettingsCanvas::prepare() {
  if (AwakeRunGuard) return;
  AwakeRunGuard = true;
  if (auto* q = QualityTextOption.Get()) {
    // The platform's level names are English words; the panel shows the language table's.
    std::vector<std::string> names;
    // Keeps the platform's order, since the chooser's index is used directly as the quality level.
    for (const std::string& level : Engine::Platform::QualityLevelNames()) names.push_back(QualityLevelText(level));
    q->SetOptions(std::move(names));
  }
  if (auto* v = VideoPlaybackModeOption.Get()) {
    std::vector<std::string> modes;
    // The position in EnumEntries becomes the option index, and that index is what the settings
    // store as the playback mode. Reordering the entries would change the meaning of stored
    // values.
    for (const auto& entry : EnumEntries(static_cast<MobileVideoPlaybackMode*>(nullptr)))
      modes.push_back(MapPlayBackModeToString(entry.second));
    v->SetOptions(std::move(modes));
  }
  if (auto* b = ApplyButton.Get())
    b->onClick.Subscribe(Engine::Handle<SettingsCanvas>(this), [this] { ApplySettings(); });
  if (auto* b = CloseButton.Get()) b->onClick.Subscribe(Engine::Handle<SettingsCanvas>(this), [this] { closeMe(); });
  // Resetting progress does nothing in this product.
  if (auto* b = ResetProgressButton.Get()) b->Object().SetActive(false);
}

std::string SettingsCanvas::currentResolutionText() const {
  int w = 0, h = 0;
  Engine::Platform::CurrentResolution(w, h);
  return std::to_string(w) + "x" + std::to_string(h);
}

void SettingsCanvas::Activate() {
  if (!InitDone) {
    // The choosers need their lists before an index is set below, because an index outside the
    // list throws std::out_of_range.
    prepare();
    Settings = Data::SettingsFactory::Settings();
    InitDone = true;
  }
  SetWorldPointer(false);
  if (auto* q = QualityTextOption.Get()) q->SetOptionWithoutEvent(Engine::Platform::QualityLevel());
  if (Settings) {
    // This setter raises OnOptionChanged, unlike the SetOptionWithoutEvent calls used for the
    // other two choosers.
    if (auto* v = VideoPlaybackModeOption.Get(); v && v->Object().ActiveInHierarchy())
      v->CurrentOptionIndex(Settings->MobileVideoPlaybackMode());
    if (auto* s = MusicVolumeSlider.Get()) {
      s->onValueChanged.Clear();
      s->SetValueWithoutNotify(Settings->backgroundVolume());
    }
    if (auto* s = SFXVolumeSlider.Get()) s->SetValueWithoutNotify(Settings->sfxVolume());
    if (auto* s = VoiceVolumeSlider.Get()) s->SetValueWithoutNotify(Settings->voiceVolume());
    if (auto* t = CaptionsToggle.Get()) t->SetIsOnWithoutNotify(::VoiceCaptions::Enabled());
  }
  if (auto* r = ResolutionOption.Get()) {
    std::vector<std::string> options(std::begin(kResolutions), std::end(kResolutions));
    const std::string current = currentResolutionText();
    // The current resolution has to be in the list, or selecting it by text below would throw
    // std::invalid_argument. With a 1366x768 screen the list grows to six entries, with that one
    // first.
    if (std::find(options.begin(), options.end(), current) == options.end()) options.insert(options.begin(), current);
    r->SetOptions(std::move(options));
    r->SetOptionWithoutEvent(current);
  }
  // Allows Apply again; the flag stays set from one ApplySettings() until the next opening.
  applying_ = false;
  Show();
}

void SettingsCanvas::ApplySettings() {
  if (applying_ || !Settings) return;  // a second tap while the panel closes
  applying_ = true;
  // The platform's quality is touched only when the choice differs from the stored level.
  if (auto* q = QualityTextOption.Get(); q && q->CurrentOptionIndex() != Settings->QualityLevel()) {
    Settings->QualityLevel(q->CurrentOptionIndex());
    Engine::Platform::SetQualityLevel(q->CurrentOptionIndex());
  }
  if (auto* v = VideoPlaybackModeOption.Get()) Settings->MobileVideoPlaybackMode(v->CurrentOptionIndex());
  if (auto* s = SFXVolumeSlider.Get()) Settings->sfxVolume(s->Value());
  if (auto* s = MusicVolumeSlider.Get()) Settings->backgroundVolume(s->Value());
  if (auto* s = VoiceVolumeSlider.Get()) Settings->voiceVolume(s->Value());
  if (auto* t = CaptionsToggle.Get()) ::VoiceCaptions::SetEnabled(t->isOn);
  // Comes last because this branch returns early: by now the other choices have been handed to the
  // settings.
  if (auto* r = ResolutionOption.Get(); r && r->TextOption() != currentResolutionText()) {
    ResolutionChangeRequested.Raise(r->TextOption());
    return;  // the main interface closes the panel and asks to keep the resolution
  }
  // If the panel has been hidden before the delay ends, closeMe() finds it not shown and does
  // nothing, so listeners are not told twice.
  CallAfter(0.1, [this] { closeMe(); });
}

void SettingsCanvas::closeMe() {
  if (!IsShown()) return;
  // Hidden before listeners are told, so a closeMe() call from one of them returns at once.
  Hide();
  dispatchClosed();
}

}  // namespace KivUtils::Interface
