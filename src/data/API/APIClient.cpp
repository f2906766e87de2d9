/*
 * Sends GET requests to the publisher's API and hands each decoded answer to a callback.
 * GetAppVersion starts the SendGetRequest coroutine on a RoutineHost; the coroutine gets its
 * request from MakeRequest, waits for the transfer and decodes the body, and a failure in either
 * step passes through LogFailure before the callback runs.
 */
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
  // A timeout that rounds to 0 counts as none given: 0.5 becomes 0, while 0.6 becomes 1.
  const long secs = RoundTimeout(timeout);
  if (secs > 0) def.timeout = static_cast<double>(secs);  // none given: the transport's default still ends it
  // Connecting may not outlast the whole request; a connect limit that is already shorter stays.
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

void APIClient::GetAppVersion(const std::string& packageName, std::function<void(APIResponse<ServerVersion>)> callback,
                              double timeout) {
  Engine::Log::Info("Checking version number for package: " + packageName);
  // The method text and the callback are passed by value, so the coroutine frame owns them after
  // this function has returned.
  RoutineHost::Start("API_VERSION_CHECK",
                     SendGetRequest<ServerVersion>("Products/Version/" + Engine::Http::EscapeData(packageName),
                                                   std::move(callback), timeout));
}

}  // namespace KivUtils::Data::API
