#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/ISettings.h"
#include "data/SaveFile.h"

namespace KivUtils::Data {

// The user's settings in one encrypted save file: checked on the way in, written at once on every
// change, announced through SettingsChanged. Values read back are checked too, so a damaged or
// hand-edited file cannot put a volume or quality level out of range.
class SaveDataManager : public ISettings {
 public:
  static SaveDataManager& getInstance();

  static constexpr int SETTINGS_FILE_VERSION = 10;

  // What the store needs of the rest of the app. The start-up code fills these in; until then the
  // defaults below stand (window size, three quality levels, "UNDEFINED" file names).
  struct Platform {
    std::function<Common::Resolution()> currentResolution;
    std::function<std::vector<std::string>()> qualityLevelNames;
    std::function<int()> currentQualityLevel;
    // Folder and name of the settings file: the product configuration's SAVEFILE_FOLDER_NAME and
    // SETTINGS_FILE_NAME.
    std::function<std::pair<std::string, std::string>()> settingsFileNames;
  };
  static Platform& PlatformHooks();

  // Seam to the sound manager: raised with the layer name ("BACKGROUND", "SFX", "VOICE") and the
  // new volume after a volume setting changed. The sound side subscribes and sets the layer.
  static Engine::Event<const std::string&, float>& LayerVolumeChanged();

  SettingsTypeDelegate& SettingsChanged() override { return SettingsChanged_; }
  void applySettingsChange(SettingsType type);
  void resetSettingsChangedEvent();

  float backgroundVolume() override;
  void backgroundVolume(float value) override;
  float sfxVolume() override;
  void sfxVolume(float value) override;
  float voiceVolume() override;
  void voiceVolume(float value) override;
  float MovieVolume() override;
  void MovieVolume(float value) override;
  bool playedIntro() override;
  void playedIntro(bool value) override;
  bool GGSAutoLogin() override;
  void GGSAutoLogin(bool value) override;
  bool GGSAskState();
  void GGSAskState(bool value);
  bool isFullScreen() override { return _isFullScreen; }
  void isFullScreen(bool value) override { _isFullScreen = value; }
  bool AcceptedPrivacyPolicy() override;
  void AcceptedPrivacyPolicy(bool value) override;
  Common::Resolution resolution() override;
  void resolution(Common::Resolution value) override;
  int QualityLevel() override;
  void QualityLevel(int value) override;
  std::string QualityLevelName() override;
  bool OfflineVideoStorage() override;
  void OfflineVideoStorage(bool value) override;
  int MobileVideoPlaybackMode() override;
  void MobileVideoPlaybackMode(int value) override;
  Common::Resolution getActualCurrentResolution() override;

  SaveFile& File() { return *saveFile; }

  // Forgets the instance (and the settings reference) so the next use reads the file again.
  static void ResetForTests();

 protected:
  void SetCustomValue(const std::string& name, const std::optional<CustomValue>& value) override;
  bool GetCustomValue(const std::string& name, CustomValue& result) override;

 private:
  SaveDataManager();
  void updateSaveFile();
  float readVolume(SettingsType type, float fallback);
  void writeVolume(SettingsType type, float value, const char* layer);
  void setFlag(SettingsType type, bool value);
  std::vector<std::string> qualityNames() const;

  static SaveDataManager* instance;
  std::unique_ptr<SaveFile> saveFile;
  SettingsTypeDelegate SettingsChanged_;
  bool _isFullScreen = true;
};

}  // namespace KivUtils::Data
