/*
 * Turns the "Data" object of a version answer into a ServerVersion, one optional member at a time.
 * An explicit null is treated like a missing member.
 */
#include "data/API/ServerVersion.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace KivUtils::Data::API {

ServerVersion ServerVersion::FromJson(const nlohmann::json& data) {
  if (!data.is_object()) throw std::invalid_argument("\"Data\" is not an object");
  ServerVersion v;
  if (auto it = data.find("Version"); it != data.end() && !it->is_null()) {
    if (!it->is_string()) throw std::invalid_argument("\"Version\" is not a text");
    const auto& text = it->get_ref<const std::string&>();
    // Text that Parse refuses, such as "2", leaves Version empty without throwing.
    if (!text.empty() && text != "UNKNOWN") v.Version = VersionNumber::Parse(text);
  }
  if (auto it = data.find("URL"); it != data.end() && !it->is_null()) {
    if (!it->is_string()) throw std::invalid_argument("\"URL\" is not a text");
    v.URL = it->get<std::string>();
  }
  if (auto it = data.find("Size"); it != data.end() && !it->is_null()) {
    if (!it->is_number_integer()) throw std::invalid_argument("\"Size\" is not a whole number");
    // Checked before the signed read below, which could not hold the value: 9223372036854775808 is
    // refused, one less is accepted. Negative sizes pass here and fail IsValid.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      throw std::invalid_argument("\"Size\" is out of range");
    v.Size = it->get<std::int64_t>();
  }
  return v;
}

}  // namespace KivUtils::Data::API
