// A recorded session sent in by someone else: any bytes either read into a session or are
// refused with a sentence; nothing else may happen, and what is read writes back to lines that
// read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/app/SessionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto s = Engine::SessionFile::Parse(text, error);
  if (!s) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::string again = Engine::SessionFile::HeaderLine(s->header);
  for (const auto& e : s->events) again += Engine::SessionFile::EventLine(e);
  if (s->end) again += Engine::SessionFile::EndLine(*s->end);
  auto back = Engine::SessionFile::Parse(again, error);
  if (!back || back->events.size() != s->events.size()) std::abort();
  return 0;
}
