/*
 * Turns a metadata file's text into touch areas, checking each entry before it is built. Faults in
 * the outer object give no result at all, while a bad entry costs only itself, so a collection can
 * come back empty.
 */
#include "interface/virtual_revista/VirtualRevistArea.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"

namespace KivUtils::Interface {

namespace {
// Nothing for a missing key, a value of another type, or a number too large for a float, such as
// 1e39.
std::optional<float> number(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return std::nullopt;
  float v = it->get<float>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}
}  // namespace

std::optional<VirtualRevistAreas> VirtualRevistAreas::FromJson(const std::string& text, const std::string& source) {
  // With exceptions off, broken text gives a discarded value, tested on the next line.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto areas = j.find("Areas");
  if (areas == j.end() || !areas->is_array()) return std::nullopt;
  std::vector<VirtualRevistArea> out;
  for (std::size_t i = 0; i < areas->size(); ++i) {
    const auto& a = (*areas)[i];
    // The index in the warning counts from 0 in the file's list, skipped entries included.
    auto skip = [&](const std::string& why) {
      Engine::Log::Warning("[DefaultAreaManager]" + source + ": area " + std::to_string(i) + " left out: " + why);
    };
    if (!a.is_object()) {
      skip("not an object");
      continue;
    }
    auto rect = a.find("Rect");
    auto meta = a.find("Metadata");
    if (rect == a.end() || !rect->is_object()) {
      skip("no \"Rect\"");
      continue;
    }
    if (meta == a.end() || !meta->is_string() || meta->get<std::string>().empty()) {
      skip("no \"Metadata\"");
      continue;
    }
    auto x = number(*rect, "x"), y = number(*rect, "y"), w = number(*rect, "width"), h = number(*rect, "height");
    if (!x || !y || !w || !h) {
      skip("\"Rect\" needs the numbers x, y, width and height");
      continue;
    }
    // Zero is refused and 1000 is still accepted.
    if (*w <= 0 || *h <= 0 || *w > 1000 || *h > 1000) {
      skip("width and height must be positive and within the scene");
      continue;
    }
    // The position is optional: without it, or for any coordinate it lacks, 0 is used.
    Engine::Vec3 position{};
    if (auto p = rect->find("position"); p != rect->end() && p->is_object())
      position = {number(*p, "x").value_or(0), number(*p, "y").value_or(0), number(*p, "z").value_or(0)};
    out.emplace_back(AreaRect(*x, *y, *w, *h, position), meta->get<std::string>());
  }
  return VirtualRevistAreas(std::move(out));
}

}  // namespace KivUtils::Interface
