/*
 * The states of the connectivity check, with a table that pairs each with its name for logging.
 */
#pragma once
#include <array>
#include <utility>

namespace KivUtils::Data {

enum class ConnectivityStatus { NOT_CHECKED = 0, CHECKING = 1, CONNECTED = 2, NOT_CONNECTED = 3 };

// The pointer parameter only selects the overload by type; it is not read, so callers can pass
// null.
inline constexpr auto EnumEntries(ConnectivityStatus*) {
  return std::array{std::pair{"NOT_CHECKED", ConnectivityStatus::NOT_CHECKED},
                    std::pair{"CHECKING", ConnectivityStatus::CHECKING},
                    std::pair{"CONNECTED", ConnectivityStatus::CONNECTED},
                    std::pair{"NOT_CONNECTED", ConnectivityStatus::NOT_CONNECTED}};
}

inline const char* ConnectivityStatusName(ConnectivityStatus s) {
  for (const auto& [name, value] : EnumEntries(static_cast<ConnectivityStatus*>(nullptr)))
    if (value == s) return name;
  // Reached only by a value outside the enumeration.
  return "NOT_CHECKED";
}

}  // namespace KivUtils::Data
