#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace KivUtils::Data {

// The stored settings; each value's name is also its key in the settings file.
enum class SettingsType {
  RESOLUTION = 0,
  BACKGROUND_VOLUME = 1,
  SFX_VOLUME = 2,
  VOICE_VOLUME = 3,
  MOVIE_VOLUME = 4,
  QUALITY = 5,
  PLAYED_INTRO = 6,
  OFFLINE_VIDEO = 7,
  GGS_ASK_STATE = 8,
  GGS_AUTO_LOGIN = 9,
  PROMPT_FOR_UPDATE = 12,
  ACCEPTED_PRIVACY_POLICY = 13,
  VERSION = 14,
  MOBILE_VIDEO_PLAYBACK_MODE = 15,
};

inline constexpr auto EnumEntries(SettingsType*) {
  return std::array{
      std::pair{"RESOLUTION", SettingsType::RESOLUTION},
      std::pair{"BACKGROUND_VOLUME", SettingsType::BACKGROUND_VOLUME},
      std::pair{"SFX_VOLUME", SettingsType::SFX_VOLUME},
      std::pair{"VOICE_VOLUME", SettingsType::VOICE_VOLUME},
      std::pair{"MOVIE_VOLUME", SettingsType::MOVIE_VOLUME},
      std::pair{"QUALITY", SettingsType::QUALITY},
      std::pair{"PLAYED_INTRO", SettingsType::PLAYED_INTRO},
      std::pair{"OFFLINE_VIDEO", SettingsType::OFFLINE_VIDEO},
      std::pair{"GGS_ASK_STATE", SettingsType::GGS_ASK_STATE},
      std::pair{"GGS_AUTO_LOGIN", SettingsType::GGS_AUTO_LOGIN},
      std::pair{"PROMPT_FOR_UPDATE", SettingsType::PROMPT_FOR_UPDATE},
      std::pair{"ACCEPTED_PRIVACY_POLICY", SettingsType::ACCEPTED_PRIVACY_POLICY},
      std::pair{"VERSION", SettingsType::VERSION},
      std::pair{"MOBILE_VIDEO_PLAYBACK_MODE", SettingsType::MOBILE_VIDEO_PLAYBACK_MODE},
  };
}

// The name of a value, which is its key in the settings file.
inline constexpr const char* NameOf(SettingsType type) {
  for (const auto& [name, value] : EnumEntries(static_cast<SettingsType*>(nullptr)))
    if (value == type) return name;
  return "";
}

inline std::optional<SettingsType> SettingsTypeNamed(std::string_view name) {
  for (const auto& [n, value] : EnumEntries(static_cast<SettingsType*>(nullptr)))
    if (name == n) return value;
  return std::nullopt;
}

}  // namespace KivUtils::Data
