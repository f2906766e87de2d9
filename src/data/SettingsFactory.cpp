#include "data/SettingsFactory.h"

#include <stdexcept>

namespace KivUtils::Data {

void SettingsFactory::SetSettingsReference(ISettings* settings) {
  if (_currentSettings) throw std::logic_error("Settings reference already set!");
  _currentSettings = settings;
}

}  // namespace KivUtils::Data
