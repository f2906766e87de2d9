/*
 * Queues log records in memory and posts them in batches to a web endpoint. Init places one
 * component on an object kept across scenes. When that component is created it settles its UUID,
 * then checks a marker file and the settings; if neither stops it, a routine asks a server for
 * permission, and only a reply of 1 starts the upload loop. WriteLog and Upload share the Unsent
 * queue under UnsentLock, so records can arrive while a request is under way.
 */
#include "logging/online/InternalOnlineLogger.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "data/CertHandlerManager.h"
#include "data/Endpoints.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/log/CallStack.h"
#include "engine/log/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/Loop.h"
#include "logging/online/OnlineLoggerSettings.h"

namespace KivUtils::Common::Logging::Online {

Engine::Handle<InternalOnlineLogger> InternalOnlineLogger::_Instance;
Engine::Handle<Engine::SceneObject> InternalOnlineLogger::Host;

namespace {

// One generator per thread, so WriteLog can draw numbers on any thread without a lock.
std::mt19937_64& rng() {
  thread_local std::mt19937_64 r{std::random_device{}()};
  return r;
}

std::string newGuid() {
  std::uniform_int_distribution<int> d(0, 15);
  static const char* hex = "0123456789abcdef";
  std::string g;
  for (int i = 0; i < 32; ++i) {
    int v = d(rng());
    if (i == 12) v = 4;                   // version 4
    // Keeping the low two bits limits this digit to 8, 9, a or b: a drawn 13 gives 13 & 3 = 1, so
    // 9 is written.
    if (i == 16) v = 8 + (v & 3);         // RFC 4122 variant
    if (i == 8 || i == 12 || i == 16 || i == 20) g += '-';
    g += hex[v];
  }
  return g;
}

std::int32_t unixSeconds() {
  const double s = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (!std::isfinite(s)) return std::numeric_limits<std::int32_t>::min();
  // Converting a double outside the int32 range is undefined, so the value is clamped first; once
  // the clock passes the limit in 2038 the result stays at 2147483647.
  return static_cast<std::int32_t>(std::clamp<double>(std::floor(s), std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
}

std::string trim(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace

void InternalOnlineLogger::Init() {
  if (_Instance) return;
  Engine::SceneObject* obj = Engine::World::Create("OnlineLogger");
  Engine::World::KeepAcrossScenes(obj);
  Host = obj;
  _Instance = obj->Add<InternalOnlineLogger>();
}

InternalOnlineLogger* InternalOnlineLogger::Instance() {
  InternalOnlineLogger* i = _Instance.Get();
  if (!i) Engine::Log::Error("Call Init first!");
  return i;
}

void InternalOnlineLogger::Log(const std::string&, const Tags&, LogLevel, const std::string&) {}
void InternalOnlineLogger::LogException(const ExceptionInfo&, const Tags&, LogLevel) {}

void InternalOnlineLogger::OnCreate() {
  const std::string stored = Engine::Preferences::GetString("OnlineLogger");
  const auto comma = stored.find(',');
  if (Engine::Preferences::HasKey("OnlineLogger") && comma != std::string::npos) {
    // Takes the part between the first and second comma, or the rest if there is no second:
    // "x,abc,y" has commas at 1 and 5, so substr(2, 3) gives "abc".
    const auto next = stored.find(',', comma + 1);
    UUID = stored.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
  } else {
    // A stored value without a second part gives a fresh identifier, as no value does.
    UUID = newGuid();
  }
  std::error_code ec;
  // The error_code overload reports failure without throwing; a path that cannot be examined
  // counts as absent, and start-up goes on.
  if (std::filesystem::exists(Engine::Paths::AppData() / "KIV_DISABLE_LOGGING", ec)) {
    idle_ = true;
    return;
  }
  const OnlineLoggerSettings settings = OnlineLoggerSettings::Current();
  if (!settings.IsConfigured()) {
    Engine::Log::Info("Online logging is not configured in this build");
    idle_ = true;
    return;
  }
  // Both must be in place before the routine starts, because Upload encrypts and signs with them.
  Crypto = OnlineLoggerCrypto(settings.key, settings.iv);
  secret_ = settings.signatureSecret;
  StartRoutine(CheckEnabled());
}

void InternalOnlineLogger::OnDestroyed() {
  if (_Instance.Get() == this) {
    _Instance.Reset();
    Host.Reset();
  }
}

Engine::Routine InternalOnlineLogger::CheckEnabled() {
  Engine::WebRequestDef def;
  def.url = KivUtils::Data::Endpoints::Get().publisherSite + "/uploads/LOGGER";
  def.maxBodyBytes = 1024;
  def.timeout = 30;
  KivUtils::Data::CertHandlerManager::ApplyCertHandler(def);
  Engine::WebRequest request = Engine::WebRequest::Send(std::move(def));
  co_await request;
  // Trimming lets a reply of "1\n" pass, while "10", an empty body or a failed request leaves
  // uploading off for this instance.
  if (request.Response().Ok() && trim(request.Response().body) == "1") {
    Engine::Log::Info("Start online logging");
    // Set before UploadCycle starts, since Upload sends nothing and just waits a frame while this
    // is false.
    CanSend = true;
    StartRoutine(UploadCycle());
  } else {
    Engine::Log::Info("Online logging is disabled");
    idle_ = true;
  }
}

Engine::Routine InternalOnlineLogger::UploadCycle() {
  while (!IsQuitting) {
    co_await Upload();
    // The pause begins only after Upload has finished, so the loop's requests do not overlap and a
    // slow one lengthens the round.
    co_await Engine::GameSeconds{1.0};
    if (Engine::Loop::QuitRequested()) IsQuitting = true;
  }
  idle_ = true;
}

Engine::Routine InternalOnlineLogger::Upload() {
  if (!CanSend) {
    co_await Engine::NextFrame{};
    co_return;
  }
  LogDataContainer container;
  {
    std::lock_guard lock(UnsentLock);
    // Swapping empties the queue in one short step, and the lock is released before the encryption
    // and the co_await, so logging threads do not wait for the network.
    container.logs.swap(Unsent);
  }
  if (container.logs.empty()) co_return;
  Engine::WebRequestDef def;
  try {
    def.body = BuildUploadBody(container, Crypto, secret_);
  } catch (const std::exception& e) {
    Engine::Log::Error(std::string("Online log upload could not be prepared: ") + e.what());
    co_return;
  }
  def.method = "POST";
  def.url = KivUtils::Data::Endpoints::Get().publisherApi + "/Logging/WriteLog";
  def.headers = {{"Content-Type", "text/plain"}};
  def.timeout = 60;
  KivUtils::Data::CertHandlerManager::ApplyCertHandler(def);
  Engine::WebRequest request = Engine::WebRequest::Send(std::move(def));
  co_await request;
}

void InternalOnlineLogger::WriteLog(const std::string& message, const Tags& tags, LogLevel level,
                                    const std::string& stackTrace) {
  LogData d;
  d.uuid = UUID;
  d.productID = ProductID;
  d.message = message;
  d.tags = tags;
  d.level = level;
  d.stackTrace = stackTrace;
  d.PID = static_cast<std::int32_t>(::getpid());
  d.timestamp = unixSeconds();
  d.NOnce = std::to_string(std::uniform_int_distribution<std::int32_t>(0, 2147483646)(rng()));
  std::lock_guard lock(UnsentLock);
  Unsent.push_back(std::move(d));
}

std::string InternalOnlineLogger::FilterStackTrace(const std::string& stack, int linesToIgnore) {
  if (linesToIgnore <= 0 || stack.find('\n') == std::string::npos) return stack;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const auto nl = stack.find('\n', start);
    lines.push_back(stack.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // A stack with no more lines than the count comes back whole: with 3 to ignore, "a\nb\nc" is
  // unchanged, while "a\nb\nc\nd" gives "d".
  if (static_cast<int>(lines.size()) <= linesToIgnore) return stack;
  std::string out;
  for (std::size_t i = static_cast<std::size_t>(linesToIgnore); i < lines.size(); ++i) {
    if (!out.empty()) out += '\n';
    out += lines[i];
  }
  return out;
}

std::string InternalOnlineLogger::GetFilteredStackTrace(int linesToIgnore) {
  return FilterStackTrace(Engine::CallStack::Text(), linesToIgnore);
}

std::string InternalOnlineLogger::Serialise(const LogDataContainer& container) {
  // ordered_json writes keys in the order they are assigned below; the plain json type would sort
  // them.
  nlohmann::ordered_json logs = nlohmann::ordered_json::array();
  for (const LogData& d : container.logs) {
    nlohmann::ordered_json o;
    o["uuid"] = d.uuid;
    o["productID"] = d.productID;
    o["message"] = d.message;
    o["tags"] = d.tags;
    o["level"] = static_cast<int>(d.level);
    o["stackTrace"] = d.stackTrace;
    o["PID"] = d.PID;
    o["timestamp"] = d.timestamp;
    o["NOnce"] = d.NOnce;
    logs.push_back(std::move(o));
  }
  nlohmann::ordered_json root;
  root["logs"] = std::move(logs);
  // Invalid UTF-8 in a message is replaced rather than failing the whole upload.
  return root.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string InternalOnlineLogger::BuildUploadBody(const LogDataContainer& container, const OnlineLoggerCrypto& crypto,
                                                  const std::string& signatureSecret) {
  // The signature covers the cipher text before percent-encoding, so a receiver has to decode the
  // first part before checking it.
  const std::string cipher = crypto.Encrypt(Serialise(container));
  return Engine::Http::EscapeData(cipher) + ";" + OnlineLoggerCrypto::Sign(signatureSecret, cipher);
}

void InternalOnlineLogger::ResetForTests() {
  if (InternalOnlineLogger* i = _Instance.Get()) Engine::Destroy(&i->Object());
  // Cleared here as well, so that Init can build a new instance at once, whether or not
  // OnDestroyed has run.
  _Instance.Reset();
  Host.Reset();
}

}  // namespace KivUtils::Common::Logging::Online
