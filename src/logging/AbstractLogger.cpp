/*
 * Joins tags and message into the single line a logger prints, keeping the tags in order.
 */
#include "logging/AbstractLogger.h"

namespace KivUtils::Common::Logging {

std::string AbstractLogger::WriteTag(const Tags& tags, const LogValue& message) const {
  if (tags.empty()) return message.Text();
  std::string line;
  for (const auto& t : tags) line += "[" + t + "]";
  return line + " " + message.Text();
}

}  // namespace KivUtils::Common::Logging
