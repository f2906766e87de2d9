#pragma once
#include <string>

#include "data/ISettings.h"
#include "engine/core/Handle.h"
#include "engine/events/Event.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Controls.h"
#include "interface/InterfaceCanvasElement.h"
#include "interface/TextOptionsUI.h"
#include "interface/video/MovieConfig.h"

namespace KivUtils::Interface {

// The settings panel for parents: graphics quality, video playback mode, the three sound
// volumes, captions and, where the content has its chooser, the screen resolution. Apply stores them.
class SettingsCanvas : public InterfaceCanvasElement {
 public:
  Engine::Handle<TextOptionsUI> QualityTextOption;
  Engine::Handle<TextOptionsUI> VideoPlaybackModeOption;
  Engine::Handle<TextOptionsUI> ResolutionOption;  // optional ("1280x720", ...)
  Engine::Handle<Engine::UiButton> CloseButton;
  Engine::Handle<Engine::UiSlider> MusicVolumeSlider;
  Engine::Handle<Engine::UiSlider> SFXVolumeSlider;
  Engine::Handle<Engine::UiSlider> VoiceVolumeSlider;
  Engine::Handle<Engine::UiButton> ApplyButton;
  Engine::Handle<Engine::UiButton> ResetProgressButton;
  Engine::Handle<Engine::UiToggle> CaptionsToggle;  // optional: the words of spoken lines on screen
  std::string Version = "0.0.0";
  Data::ISettings* Settings = nullptr;
  bool InitDone = false;
  bool AwakeRunGuard = false;

  // A different resolution was chosen and applied: "width" + "x" + "height".
  Engine::Event<const std::string&> ResolutionChangeRequested;

  static void Describe(Engine::Fields<SettingsCanvas>& f) {
    f("QualityTextOption", &SettingsCanvas::QualityTextOption)(
        "VideoPlaybackModeOption", &SettingsCanvas::VideoPlaybackModeOption)(
        "ResolutionOption", &SettingsCanvas::ResolutionOption)("CloseButton", &SettingsCanvas::CloseButton)(
        "MusicVolumeSlider", &SettingsCanvas::MusicVolumeSlider)("SFXVolumeSlider", &SettingsCanvas::SFXVolumeSlider)(
        "VoiceVolumeSlider", &SettingsCanvas::VoiceVolumeSlider)("ApplyButton", &SettingsCanvas::ApplyButton)(
        "ResetProgressButton", &SettingsCanvas::ResetProgressButton)("CaptionsToggle", &SettingsCanvas::CaptionsToggle)(
        "Version", &SettingsCanvas::Version);
  }

  void Activate() override;
  void closeMe() override;
  void ApplySettings();
  // The language text of a playback mode; std::out_of_range ("mode") for a value outside the enum.
  static std::string MapPlayBackModeToString(MobileVideoPlaybackMode mode);
  // A quality level's name as the language table words it ("QUALITY_" + the name in capitals).
  static std::string QualityLevelText(const std::string& level);

 protected:
  void OnCreate() override;

 private:
  void prepare();
  std::string currentResolutionText() const;
  bool applying_ = false;
};

}  // namespace KivUtils::Interface
