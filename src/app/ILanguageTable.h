/*
 * Lets callers ask for a text by label without knowing which table answers.
 */
#pragma once
#include <string>

namespace KivUtils::Common {

class ILanguageTable {
 public:
  virtual ~ILanguageTable() = default;
  virtual std::string getText(const std::string& token) = 0;
};

}  // namespace KivUtils::Common
