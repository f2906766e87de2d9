#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "data/API/VersionNumber.h"

namespace KivUtils::Data::API {

// The data of a version answer.
struct ServerVersion {
  std::optional<VersionNumber> Version;
  std::optional<std::string> URL;
  std::int64_t Size = 0;

  bool IsValid() const { return Version.has_value() && URL.has_value() && Size > 0; }

  // From the "Data" object of an answer: missing members give none, none and 0; a "Version" that is
  // empty, "UNKNOWN" or no version number gives none. Members of the wrong type throw
  // std::invalid_argument.
  static ServerVersion FromJson(const nlohmann::json& data);
};

}  // namespace KivUtils::Data::API
