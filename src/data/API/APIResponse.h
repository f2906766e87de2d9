#pragma once
#include <optional>
#include <string>

#include "data/API/APIStatus.h"

namespace KivUtils::Data::API {

// The envelope of every answer of the publisher's API.
template <typename T>
struct APIResponse {
  APIStatus Status = APIStatus::OK;
  std::string Message;
  std::optional<T> Data;
};

}  // namespace KivUtils::Data::API
