#pragma once
#include <memory>

#include "app/ILanguageTable.h"

namespace KivUtils::Common {

// The language in force: Romanian, chosen on first use for the whole run.
class LanguageProvider {
 public:
  static ILanguageTable& currentLanguage();
};

}  // namespace KivUtils::Common
