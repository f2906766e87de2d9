#pragma once
#include <optional>
#include <string>

namespace KivUtils::Data {

struct ReadOnlyAssetLoadResult {
  bool Success = false;
  std::optional<std::string> FileName;  // the extracted temporary file
};

}  // namespace KivUtils::Data
