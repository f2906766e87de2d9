#pragma once
#include "data/ISettings.h"

namespace KivUtils::Data {

// Hands out the settings store the start-up sequence registered.
class SettingsFactory {
 public:
  static ISettings* Settings() { return _currentSettings; }
  // Once per run; a second call throws "Settings reference already set!".
  static void SetSettingsReference(ISettings* settings);
  static void ResetForTests() { _currentSettings = nullptr; }

 private:
  static inline ISettings* _currentSettings = nullptr;
};

}  // namespace KivUtils::Data
