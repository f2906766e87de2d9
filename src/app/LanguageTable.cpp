/*
 * Looks labels up with find rather than operator[], so an unknown one adds no empty entry to the
 * table.
 */
#include "app/LanguageTable.h"

#include "engine/log/Log.h"

namespace KivUtils::Common {

std::string LanguageTable::getText(const std::string& token) {
  auto it = texts.find(token);
  if (it == texts.end()) {
    Engine::Log::Warning("Invalid language label!");
    return "";
  }
  return it->second;
}

}  // namespace KivUtils::Common
