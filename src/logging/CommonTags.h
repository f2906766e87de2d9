/*
 * Names tag texts in one place, since loggers match tags exactly.
 */
#pragma once

namespace KivUtils::Common::Logging {

struct CommonTags {
  static constexpr const char* FILE_TAG = "SAVE_FILE";
  static constexpr const char* CRITICAL = "CRITICAL";
};

}  // namespace KivUtils::Common::Logging
