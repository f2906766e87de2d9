#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Named sorting layers in draw order (first drawn first), read from the content file
// "settings/sorting_layers.json" ({"layers": ["Default", "Layer1", ...]}). "Default" is always
// there; without the file it is the only layer.
class SortingLayers {
 public:
  static const std::vector<std::string>& Names();
  // Draw position of a layer; an unknown name warns once and draws as "Default".
  static int IndexOf(std::string_view name);
  static bool Exists(std::string_view name);
  static const std::string& Last();
  // Replaces the layers (tests, tools); an empty list restores the content file's.
  static void Set(std::vector<std::string> names);
  // Changes whenever the layer list may have changed (for cached indexes).
  static unsigned Version();
};

}  // namespace Engine
