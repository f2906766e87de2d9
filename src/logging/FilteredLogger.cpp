/*
 * Accepts a message when one of its tags is in the handled list. Captured messages are judged like
 * direct ones, and a message without tags is refused.
 */
#include "logging/FilteredLogger.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace KivUtils::Common::Logging {

FilteredLogger::FilteredLogger(Tags handledTags) : HandledTags(std::move(handledTags)) {
  if (HandledTags.empty()) Engine::Log::Error("You created a FilteredLogger that can handle no tags!");
}

bool FilteredLogger::CanHandle(const Tags& tags, bool) {
  return std::any_of(tags.begin(), tags.end(), [&](const std::string& t) {
    return std::find(HandledTags.begin(), HandledTags.end(), t) != HandledTags.end();
  });
}

}  // namespace KivUtils::Common::Logging
