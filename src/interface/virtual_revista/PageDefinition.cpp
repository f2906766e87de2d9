/*
 * Builds a spread's picture name from its page numbers, empty when it has none, and tells whether
 * a page belongs to the spread.
 */
#include "interface/virtual_revista/PageDefinition.h"

#include <algorithm>

namespace KivUtils::Interface {

std::string PageDefinition::ToString() const {
  std::string name;
  for (std::size_t i = 0; i < pageNumbers.size(); ++i) name += (i ? "-" : "") + std::to_string(pageNumbers[i]);
  return name;
}

bool PageDefinition::Contains(int pageNr) const {
  return std::find(pageNumbers.begin(), pageNumbers.end(), pageNr) != pageNumbers.end();
}

}  // namespace KivUtils::Interface
