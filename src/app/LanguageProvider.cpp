/*
 * Returns a reference to one function-local static, which callers share and must not delete.
 */
#include "app/LanguageProvider.h"

#include "app/RomanianLanguageProvider.h"

namespace KivUtils::Common {

ILanguageTable& LanguageProvider::currentLanguage() {
  static RomanianLanguageProvider current;
  return current;
}

}  // namespace KivUtils::Common
