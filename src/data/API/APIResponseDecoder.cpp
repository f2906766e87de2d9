/*
 * Checks the outer object of an API answer and extracts its status and message; Decode calls it
 * before it looks at "Data".
 */
#include "data/API/APIResponseDecoder.h"

#include <stdexcept>

namespace KivUtils::Data::API {

APIStatus APIResponseDecoder::Envelope(const nlohmann::json& doc, std::string& message) {
  if (!doc.is_object()) throw std::invalid_argument("the answer is not a JSON object");
  APIStatus status = APIStatus::OK;
  // A missing "Status" counts as OK, but an explicit null is no integer and throws.
  if (auto it = doc.find("Status"); it != doc.end()) {
    if (!it->is_number_integer()) throw std::invalid_argument("\"Status\" is not a whole number");
    const auto n = it->get<std::int64_t>();
    if (n != 0 && n != 1) throw std::invalid_argument("\"Status\" " + std::to_string(n) + " is unknown");
    status = static_cast<APIStatus>(n);
  }
  // A missing or null "Message" leaves the caller's text untouched.
  if (auto it = doc.find("Message"); it != doc.end() && !it->is_null()) {
    if (!it->is_string()) throw std::invalid_argument("\"Message\" is not a text");
    message = it->get<std::string>();
  }
  return status;
}

}  // namespace KivUtils::Data::API
