/*
 * Declares the Romanian text table, which its constructor fills.
 */
#pragma once
#include "app/LanguageTable.h"

namespace KivUtils::Common {

class RomanianLanguageProvider : public LanguageTable {
 public:
  RomanianLanguageProvider();
};

}  // namespace KivUtils::Common
