#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace Engine {

// A JSON number as T when it is one and fits; otherwise nothing. (nlohmann's own conversions
// throw on the wrong kind and cast out-of-range numbers without a check.)
template <typename T>
std::optional<T> JsonNumber(const nlohmann::json& v) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  if (!v.is_number()) return std::nullopt;
  using L = std::numeric_limits<T>;
  if constexpr (std::is_floating_point_v<T>) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || d > static_cast<double>(L::max()) || d < static_cast<double>(L::lowest())) return std::nullopt;
    return static_cast<T>(d);
  } else {
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(L::max())) return std::nullopt;
      return static_cast<T>(u);
    }
    if (v.is_number_integer()) {
      const auto i = v.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(L::max())) return std::nullopt;
      } else {
        if (i < static_cast<std::int64_t>(L::lowest()) || i > static_cast<std::int64_t>(L::max())) return std::nullopt;
      }
      return static_cast<T>(i);
    }
    const double d = v.get<double>();
    // The range check in double: the bounds of 64-bit types round up, hence the strict upper test.
    if (!std::isfinite(d) || d < static_cast<double>(L::lowest()) || d >= static_cast<double>(L::max()) + 1.0) return std::nullopt;
    return static_cast<T>(d);
  }
}

// A member of a JSON object when it is there with the expected kind, else the fallback: files made
// by hand or downloaded must not throw type errors from inside a loader.
template <typename T>
T JsonValue(const nlohmann::json& j, std::string_view key, T fallback) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    return it->is_boolean() ? it->template get<bool>() : fallback;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return JsonNumber<T>(*it).value_or(fallback);
  } else {
    static_assert(std::is_same_v<T, std::string>);
    return it->is_string() ? it->template get<std::string>() : fallback;
  }
}

inline std::string JsonValue(const nlohmann::json& j, std::string_view key, const char* fallback) {
  return JsonValue<std::string>(j, key, std::string(fallback));
}

}  // namespace Engine
