#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "data/API/APIResponse.h"

namespace KivUtils::Data::API {

// Strict decoding of an API answer: {"Status": 0|1, "Message": text, "Data": ...}. Anything else
// throws (std::invalid_argument, or nlohmann::json's errors for text that is not JSON).
class APIResponseDecoder {
 public:
  // ApiDataType provides static ApiDataType FromJson(const nlohmann::json&).
  template <typename ApiDataType>
  static APIResponse<ApiDataType> Decode(const std::string& body) {
    const nlohmann::json doc = nlohmann::json::parse(body);
    APIResponse<ApiDataType> r;
    r.Status = Envelope(doc, r.Message);
    if (auto it = doc.find("Data"); it != doc.end() && !it->is_null()) r.Data = ApiDataType::FromJson(*it);
    return r;
  }

  static APIStatus Envelope(const nlohmann::json& doc, std::string& message);
};

}  // namespace KivUtils::Data::API
