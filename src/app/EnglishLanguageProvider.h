/*
 * Declares the English text table, which is filled on construction.
 */
#pragma once
#include "app/LanguageTable.h"

namespace KivUtils::Common {

class EnglishLanguageProvider : public LanguageTable {
 public:
  EnglishLanguageProvider();
};

}  // namespace KivUtils::Common
