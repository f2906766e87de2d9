#pragma once
#include <functional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "data/API/APIResponse.h"
#include "data/API/APIResponseDecoder.h"
#include "data/API/ServerVersion.h"
#include "engine/net/WebRequest.h"
#include "engine/routine/Routine.h"

namespace KivUtils::Data::API {

// Client of the publisher's data API: GET requests whose JSON answers are decoded strictly into
// an APIResponse. Every request ends in exactly one callback; failures arrive as ERROR responses.
class APIClient {
 public:
  static constexpr std::uint64_t MaxAnswerBytes = 1u << 20;

  static APIClient& Instance();
  // The API host's base address (a build setting).
  static std::string BASE_URL();

  void GetAppVersion(const std::string& packageName, std::function<void(APIResponse<ServerVersion>)> callback,
                     double timeout = 10.0);

  // ApiDataType provides static ApiDataType FromJson(const nlohmann::json&).
  template <typename ApiDataType>
  Engine::Routine SendGetRequest(std::string method, std::function<void(APIResponse<ApiDataType>)> callback,
                                 double timeout);

  // Whole seconds, halves to the even neighbour (10.5 → 10, 11.5 → 12).
  static long RoundTimeout(double seconds);


 private:
  static Engine::WebRequestDef MakeRequest(const std::string& method, double timeout);
  static void LogFailure(const std::string& error, const std::string& body, const std::string& resultName);
};

template <typename ApiDataType>
Engine::Routine APIClient::SendGetRequest(std::string method, std::function<void(APIResponse<ApiDataType>)> callback,
                                          double timeout) {
  Engine::WebRequest request = Engine::WebRequest::Send(MakeRequest(method, timeout));
  co_await request;
  const Engine::WebResponse& answer = request.Response();
  APIResponse<ApiDataType> response;
  std::string error;
  std::string resultName = Engine::WebResultName(answer.result);
  if (answer.Ok()) {
    try {
      response = APIResponseDecoder::Decode<ApiDataType>(answer.body);
    } catch (const std::exception& e) {
      error = std::string("The answer could not be decoded: ") + e.what();
      resultName = Engine::WebResultName(Engine::WebResult::DataProcessingError);
    }
  } else {
    error = answer.error;
  }
  if (!answer.Ok() || !error.empty()) {
    LogFailure(error, answer.body, resultName);
    response = APIResponse<ApiDataType>{};
    response.Status = APIStatus::ERROR;
    response.Message = error.empty() ? "Unknown error" : error;
  }
  if (callback) callback(std::move(response));
}

}  // namespace KivUtils::Data::API
