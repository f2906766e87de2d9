#pragma once

namespace KivUtils::Common {

// A screen size in pixels.
struct Resolution {
  int width = 0;
  int height = 0;
  bool operator==(const Resolution&) const = default;
};

}  // namespace KivUtils::Common
