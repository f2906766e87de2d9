/*
 * Loads one address as a coroutine and hands the outcome to the LoadComplete subscribers. load
 * builds the request from the public fields, waits for the transfer, and passes the response to
 * dispatchEvent, which splits it into text, error and raw bytes. Subscribers must be in place by
 * then, or the response is dropped with a warning.
 */
#include "data/HTTPLoader.h"

#include "data/CertHandlerManager.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"

namespace KivUtils::Data {

namespace {
// Adds a random number to defeat caches: "a?b=1" becomes "a?b=1&r=42". The constructors call it
// once, so loading again with the same loader repeats the number.
std::string withNoCache(std::string address) {
  if (!HTTPLoader::forceNoCache) return address;
  const int n = Engine::Random::Range(1, 10000);
  return address + (address.find('?') != std::string::npos ? "&r=" : "?r=") + std::to_string(n);
}
}  // namespace

HTTPLoader::HTTPLoader(std::string address) : url(withNoCache(std::move(address))) {}

HTTPLoader::HTTPLoader(std::string address, Engine::WebFields data)
    : formData(std::move(data)), url(withNoCache(std::move(address))) {}

Engine::Routine HTTPLoader::load() {
  // The limits and form fields are read after this wait, so they can still be set in the frame
  // that starts the routine.
  co_await Engine::FrameEnd{};
  Engine::WebRequestDef def;
  def.url = url;
  if (formData) {
    def.method = "POST";
    def.form = *formData;
  }
  def.connectTimeout = connectTimeout;
  def.stallSeconds = stallSeconds;
  def.stallBytesPerSecond = stallBytesPerSecond;
  def.timeout = timeout;
  // Must come before Send, which takes the definition over.
  CertHandlerManager::ApplyCertHandler(def);
  loader = Engine::WebRequest::Send(std::move(def));
  co_await loader;
  co_await Engine::GameSeconds{0.5};
  dispatchEvent(loader.Response());
}

std::uint64_t HTTPLoader::loadedBytes() const { return loader.Valid() ? loader.BytesReceived() : 0; }

void HTTPLoader::dispatchEvent(const Engine::WebResponse& request) {
  if (!LoadComplete.HasSubscribers()) {
    Engine::Log::Warning("HTTPLoeader will not dispatch event, no listeners!");
    return;
  }
  HTTPResult result;
  // A failed request still delivers the body it received, such as an error page. An empty
  // successful body gives an empty vector, not an absent one.
  if (!request.body.empty() || request.Ok()) result.bytes = std::vector<std::uint8_t>(request.body.begin(), request.body.end());
  if (request.Ok()) {
    result.content = DecodeText(request.body);
  } else {
    result.error = request.error.empty() ? std::string("Unknown error") : request.error;
  }
  LoadComplete.Raise(*this, result);
}

std::string HTTPLoader::DecodeText(const std::string& bytes) {
  static const char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    // The lead byte tells the sequence length; 0 marks a byte that cannot start one.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0 && i + len <= n;
    for (std::size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
    if (ok && len > 1) {
      // The mask keeps the payload bits of the lead byte, 0x0F for length 3, so E2 82 AC yields
      // 0x20AC.
      std::uint32_t cp = c & (0x7F >> len);
      for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
      // Smallest code point for each length, which refuses overlong forms: C0 80 decodes to 0,
      // below 0x80.
      const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= minimum[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (ok) {
      out.append(bytes, i, len);
      i += len;
    } else {
      out += kReplacement;
      // Skips just one byte, so a valid character right after a broken one survives: C3 28 gives
      // U+FFFD and "(".
      ++i;
    }
  }
  return out;
}

}  // namespace KivUtils::Data
