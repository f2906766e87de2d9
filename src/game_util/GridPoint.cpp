/*
 * Turns text such as 3,4 into a grid point, checking both halves before converting either.
 */
#include "game_util/GridPoint.h"

#include <stdexcept>

#include "common/StringUtils.h"

namespace KivUtils::GameUtil {

GridPoint GridPoint::parseRaw(const std::string& raw) {
  const auto comma = raw.find(',');
  const std::string a = comma == std::string::npos ? raw : raw.substr(0, comma);
  // Only the first comma splits: 1,2,3 leaves 2,3 as the second half for isInt to judge.
  const std::string b = comma == std::string::npos ? std::string() : raw.substr(comma + 1);
  if (comma == std::string::npos || !Common::StringUtils::isInt(a) || !Common::StringUtils::isInt(b))
    throw std::invalid_argument("\"" + raw + "\" is not a grid point written as row,column.");
  return {std::stoi(a), std::stoi(b)};
}

}  // namespace KivUtils::GameUtil
