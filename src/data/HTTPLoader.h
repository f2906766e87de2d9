#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/net/WebRequest.h"
#include "engine/routine/Routine.h"

namespace KivUtils::Data {

// Fetches one URL (GET, or POST of form fields) and reports the body and the error text through
// LoadComplete. The loader must outlive its load() routine: keep it in the component that starts
// the routine, so both end together.
class HTTPLoader {
 public:
  struct HTTPResult {
    std::string content;  // body as text; empty on failure
    std::string error;    // empty on success
    std::optional<std::vector<std::uint8_t>> bytes;  // raw body
  };
  using LoadCompleteListener = Engine::Event<HTTPLoader&, const HTTPResult&>::Handler;

  static inline bool forceNoCache = false;

  Engine::Event<HTTPLoader&, const HTTPResult&> LoadComplete;
  std::optional<Engine::WebFields> formData;
  std::string url;
  Engine::WebRequest loader;

  // Limits of the request, so a dead or stalled server ends the load with an error.
  double connectTimeout = 10;
  double stallSeconds = 20;    // slower than stallBytesPerSecond for this long
  long stallBytesPerSecond = 16;
  double timeout = 120;

  explicit HTTPLoader(std::string address);
  HTTPLoader(std::string address, Engine::WebFields data);
  HTTPLoader(const HTTPLoader&) = delete;
  HTTPLoader& operator=(const HTTPLoader&) = delete;

  const std::string& address() const { return url; }
  Engine::Routine load();
  std::uint64_t loadedBytes() const;
  void dispatchEvent(const Engine::WebResponse& request);

  // Bytes as text, with invalid UTF-8 sequences replaced by U+FFFD.
  static std::string DecodeText(const std::string& bytes);
};

}  // namespace KivUtils::Data
