/*
 * Declares a component that holds product-wide settings and is reached through the static
 * getInstance. Describe pairs a name with each of its data fields, and EnumEntries does the same
 * for the corners of the version label, so that both can be handled by name. The two On...
 * overrides tie the object to the component's life, from creation to destruction.
 */
#pragma once
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/MixerGroup.h"
#include "engine/core/Component.h"
#include "interface/CapitolList.h"

namespace KivUtils::Sound {
// A forward declaration is enough, as the class is named here only as a reference parameter.
class SoundManager;
}

enum class VersionDisplayAlignment { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

// The pointer parameter is unnamed and its value is not read: its type alone picks this overload,
// so a null pointer will do. A new corner needs its own pair here as well as in the enum.
inline constexpr auto EnumEntries(VersionDisplayAlignment*) {
  return std::array{std::pair{"TopLeft", VersionDisplayAlignment::TopLeft},
                    std::pair{"TopRight", VersionDisplayAlignment::TopRight},
                    std::pair{"BottomLeft", VersionDisplayAlignment::BottomLeft},
                    std::pair{"BottomRight", VersionDisplayAlignment::BottomRight}};
}

// What product this build is: names, save-file names, the audio mixer, the version label and the
// content of every chapter. Set in the start-up scene; lives for the whole run.
class ProductConfig : public Engine::Component {
 public:
  // The texts start as a visible word, not as empty strings, so an entry left unset can be told
  // from one set to nothing.
  std::string PRODUCT_NAME = "UNDEFINED";
  std::string PACKAGE_NAME = "UNDEFINED";
  std::string PRODUCT_ID = "UNDEFINED";
  std::string VERSION_STRING = "UNDEFINED";
  std::string SAVEFILE_FOLDER_NAME = "UNDEFINED";
  std::string SETTINGS_FILE_NAME = "UNDEFINED";
  std::string STREAMING_URL_BASE = "UNDEFINED";
  std::string DOWNLOAD_URL_BASE = "UNDEFINED";
  std::string CRASH_REPORTING_UUID = "UNDEFINED";
  std::shared_ptr<Engine::MixerGroup> defaultAudioMixer;
  std::vector<KivUtils::Interface::CapitolList> chapters;
  bool showVersionText = true;
  VersionDisplayAlignment versionDisplayAlignment = VersionDisplayAlignment::BottomRight;

  static ProductConfig* getInstance();
  void SoundManagerCreated(KivUtils::Sound::SoundManager& sManager);

  // Ties each name to its member. A field added to the class has to be added here too, or it is
  // not described.
  static void Describe(Engine::Fields<ProductConfig>& f) {
    f("PRODUCT_NAME", &ProductConfig::PRODUCT_NAME)("PACKAGE_NAME", &ProductConfig::PACKAGE_NAME)(
        "PRODUCT_ID", &ProductConfig::PRODUCT_ID)("VERSION_STRING", &ProductConfig::VERSION_STRING)(
        "SAVEFILE_FOLDER_NAME", &ProductConfig::SAVEFILE_FOLDER_NAME)(
        "SETTINGS_FILE_NAME", &ProductConfig::SETTINGS_FILE_NAME)("STREAMING_URL_BASE", &ProductConfig::STREAMING_URL_BASE)(
        "DOWNLOAD_URL_BASE", &ProductConfig::DOWNLOAD_URL_BASE)("CRASH_REPORTING_UUID", &ProductConfig::CRASH_REPORTING_UUID)(
        "defaultAudioMixer", &ProductConfig::defaultAudioMixer)("chapters", &ProductConfig::chapters)(
        "showVersionText", &ProductConfig::showVersionText)("versionDisplayAlignment", &ProductConfig::versionDisplayAlignment);
  }

  static void ResetForTests();

 protected:
  void OnCreate() override;
  void OnDestroyed() override;
};

// The small version label of the main interface.
class VersionDisplayUtility {
 public:
  static void ShowAppVersion();
};
