#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include "common/Resolution.h"
#include "data/SettingsType.h"
#include "engine/events/Event.h"

namespace KivUtils::Data {

using SettingsTypeDelegate = Engine::Event<SettingsType>;
// The value of a custom flag: text, integer, flag or float.
using CustomValue = std::variant<std::string, int, bool, float>;

// What the app reads and changes of the user's settings.
class ISettings {
 public:
  virtual ~ISettings() = default;

  virtual SettingsTypeDelegate& SettingsChanged() = 0;
  virtual float backgroundVolume() = 0;
  virtual void backgroundVolume(float value) = 0;
  virtual float sfxVolume() = 0;
  virtual void sfxVolume(float value) = 0;
  virtual float voiceVolume() = 0;
  virtual void voiceVolume(float value) = 0;
  virtual bool playedIntro() = 0;
  virtual void playedIntro(bool value) = 0;
  virtual bool GGSAutoLogin() = 0;
  virtual void GGSAutoLogin(bool value) = 0;
  virtual bool isFullScreen() = 0;
  virtual void isFullScreen(bool value) = 0;
  virtual bool AcceptedPrivacyPolicy() = 0;
  virtual void AcceptedPrivacyPolicy(bool value) = 0;
  virtual Common::Resolution resolution() = 0;
  virtual void resolution(Common::Resolution value) = 0;
  virtual int QualityLevel() = 0;
  virtual void QualityLevel(int value) = 0;
  virtual std::string QualityLevelName() = 0;
  virtual bool OfflineVideoStorage() = 0;
  virtual void OfflineVideoStorage(bool value) = 0;
  virtual int MobileVideoPlaybackMode() = 0;
  virtual void MobileVideoPlaybackMode(int value) = 0;
  virtual float MovieVolume() = 0;
  virtual void MovieVolume(float value) = 0;
  virtual Common::Resolution getActualCurrentResolution() = 0;

  // Custom flags of type std::string, int, bool or float.
  template <typename T>
  void SetCustom(const std::string& name, const T& value) {
    if constexpr (CheckType<T>())
      SetCustomValue(name, CustomValue(std::in_place_type<Stored<T>>, value));
    else if constexpr (std::is_convertible_v<const T&, std::string>)
      SetCustomValue(name, CustomValue(std::in_place_type<std::string>, std::string(value)));
    else
      SetCustomValue(name, std::nullopt);
  }
  template <typename T>
  bool GetCustom(const std::string& name, T& result) {
    if constexpr (!CheckType<T>()) {
      throw std::invalid_argument("Invalid type for custom flag, it can be string, int, bool or float!");
    } else {
      CustomValue v{std::in_place_type<Stored<T>>};
      bool found = GetCustomValue(name, v);
      result = std::get<Stored<T>>(v);
      return found;
    }
  }

  template <typename T>
  static constexpr bool CheckType() {
    using U = std::remove_cvref_t<T>;
    return std::is_same_v<U, std::string> || std::is_same_v<U, int> || std::is_same_v<U, bool> || std::is_same_v<U, float>;
  }

 protected:
  template <typename T>
  using Stored = std::remove_cvref_t<T>;
  // value empty: a type that is not allowed (checked after the name).
  virtual void SetCustomValue(const std::string& name, const std::optional<CustomValue>& value) = 0;
  // result holds the wanted type on entry, the value (or that type's empty value) on return.
  virtual bool GetCustomValue(const std::string& name, CustomValue& result) = 0;
};

}  // namespace KivUtils::Data
