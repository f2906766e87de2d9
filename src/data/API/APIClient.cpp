#include "data/API/APIClient.h"

#include <cmath>

#include "data/CertHandlerManager.h"
#include "data/Endpoints.h"
#include "data/RoutineHost.h"
#include "engine/log/Log.h"

namespace KivUtils::Data::API {

APIClient& APIClient::Instance() {
  static APIClient instance;
  return instance;
}

std::string APIClient::BASE_URL() { return Endpoints::Get().publisherApi; }

long APIClient::RoundTimeout(double seconds) { return std::lrint(std::nearbyint(seconds)); }

Engine::WebRequestDef APIClient::MakeRequest(const std::string& method, double timeout) {
  Engine::WebRequestDef def;
  def.url = BASE_URL() + "/" + method;
  const long secs = RoundTimeout(timeout);
  def.timeout = static_cast<double>(std::max(0L, secs));
  if (secs > 0) def.connectTimeout = std::min<double>(def.connectTimeout, static_cast<double>(secs));
  def.maxBodyBytes = MaxAnswerBytes;
  CertHandlerManager::ApplyCertHandler(def);
  return def;
}

void APIClient::LogFailure(const std::string& error, const std::string& body, const std::string& resultName) {
  Engine::Log::Error("API request failed: " + error);
  // The body is outside input: keep the log line short.
  constexpr std::size_t kShown = 512;
  Engine::Log::Error("API response: " + (body.size() > kShown ? body.substr(0, kShown) + "..." : body));
  Engine::Log::Error("State: " + resultName);
}

APIStatus APIClient::DecodeEnvelope(const nlohmann::json& doc, std::string& message) {
  if (!doc.is_object()) throw std::invalid_argument("the answer is not a JSON object");
  APIStatus status = APIStatus::OK;
  if (auto it = doc.find("Status"); it != doc.end()) {
    if (!it->is_number_integer()) throw std::invalid_argument("\"Status\" is not a whole number");
    const auto n = it->get<std::int64_t>();
    if (n != 0 && n != 1) throw std::invalid_argument("\"Status\" " + std::to_string(n) + " is unknown");
    status = static_cast<APIStatus>(n);
  }
  if (auto it = doc.find("Message"); it != doc.end() && !it->is_null()) {
    if (!it->is_string()) throw std::invalid_argument("\"Message\" is not a text");
    message = it->get<std::string>();
  }
  return status;
}

void APIClient::GetAppVersion(const std::string& packageName, std::function<void(APIResponse<ServerVersion>)> callback,
                              double timeout) {
  Engine::Log::Info("Checking version number for package: " + packageName);
  RoutineHost::Start("API_VERSION_CHECK",
                     SendGetRequest<ServerVersion>("Products/Version/" + Engine::Http::EscapeData(packageName),
                                                   std::move(callback), timeout));
}

}  // namespace KivUtils::Data::API
