/*
 * Supplies the three upload keys, from an override if one is set and otherwise from the build's
 * constants, and checks their shape. One mutex guards the override, so Current hands out a copy
 * taken under the lock.
 */
#include "logging/online/OnlineLoggerSettings.h"

#include <mutex>

#include "OnlineLogSecrets.h"
#include "engine/crypto/Base64.h"

namespace KivUtils::Common::Logging::Online {
namespace {
std::mutex& mtx() {
  static std::mutex m;
  return m;
}
std::optional<OnlineLoggerSettings>& overridden() {
  static std::optional<OnlineLoggerSettings> o;
  return o;
}
// The length is compared before decoding, and a std::exception from the decoder counts as a
// mismatch, so malformed text makes IsConfigured answer false.
bool decodesTo(const std::string& text, std::size_t chars, std::size_t bytes) {
  if (text.size() != chars) return false;
  try {
    return Engine::Base64::Decode(text).size() == bytes;
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

bool OnlineLoggerSettings::IsConfigured() const {
  return decodesTo(key, 44, 32) && decodesTo(iv, 24, 16) && decodesTo(signatureSecret, 88, 66);
}

OnlineLoggerSettings OnlineLoggerSettings::Current() {
  std::lock_guard lock(mtx());
  if (overridden()) return *overridden();
  return OnlineLoggerSettings{KIV_ONLINE_LOG_KEY, KIV_ONLINE_LOG_IV, KIV_ONLINE_LOG_SECRET};
}

void OnlineLoggerSettings::Override(std::optional<OnlineLoggerSettings> settings) {
  std::lock_guard lock(mtx());
  overridden() = std::move(settings);
}

}  // namespace KivUtils::Common::Logging::Online
