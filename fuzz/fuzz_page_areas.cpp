// A magazine spread's touch-area file: any text either reads as a list of usable areas (every
// one with a finite, positive size and a name) or as nothing; nothing else may happen.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "interface/virtual_revista/VirtualRevistArea.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto areas = KivUtils::Interface::VirtualRevistAreas::FromJson(text, "Page0.json");
  if (!areas) return 0;
  for (const auto& a : areas->Areas()) {
    const auto& r = a.Rect();
    if (!(r.width > 0 && r.height > 0) || !std::isfinite(r.x) || !std::isfinite(r.y) || a.Metadata().empty()) std::abort();
  }
  return 0;
}
