#pragma once
#include <map>
#include <string>

#include "app/ILanguageTable.h"

namespace KivUtils::Common {

// A table of texts by label; a label it does not hold gives "" and a warning.
class LanguageTable : public ILanguageTable {
 public:
  std::map<std::string, std::string> texts;
  std::string getText(const std::string& token) override;
};

}  // namespace KivUtils::Common
