/*
 * Builds the loading screen's text settings from a JSON resource, with a fixed set to fall back
 * on. GetConfig() takes the whole fallback only when the resource is missing or is not a JSON
 * object; once an object is parsed, a missing number or colour becomes zero, not its value from
 * Defaults(). The alignment is held twice, as the name that ToJson() writes and as the enum that
 * GetAlignment() returns, and both must change together.
 */
#include "interface/navigation/LoadingScreenTextConfig.h"

#include <nlohmann/json.hpp>

#include "engine/io/JsonValue.h"
#include "engine/log/Log.h"
#include "engine/scene/TextAsset.h"

namespace KivUtils::Interface {
namespace {

using Json = nlohmann::json;

// Absent, of another kind or out of range: zero, like an absent key.
float number(const Json& j, const char* key) { return Engine::JsonValue(j, key, 0.0f); }
int integer(const Json& j, const char* key) { return Engine::JsonValue(j, key, 0); }

Engine::Vec3 vec3(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_object()) return {};
  return {number(*it, "x"), number(*it, "y"), number(*it, "z")};
}

Engine::Color color(const Json& j, const char* key) {
  auto it = j.find(key);
  // All four channels are zero, alpha included, so a missing colour gives fully transparent text.
  if (it == j.end() || !it->is_object()) return {0, 0, 0, 0};
  return {number(*it, "r"), number(*it, "g"), number(*it, "b"), number(*it, "a")};
}

// Matches the exact, case-sensitive name against the enum's entries; on failure out is left
// untouched, so the caller must set it.
bool parseAlignment(const std::string& name, Engine::TextAlignment& out) {
  for (auto& [n, v] : EnumEntries(static_cast<Engine::TextAlignment*>(nullptr))) {
    if (name == n) {
      out = v;
      return true;
    }
  }
  return false;
}

}  // namespace

LoadingScreenTextConfig LoadingScreenTextConfig::Defaults() {
  LoadingScreenTextConfig c;
  c.Text = "Vă rugăm să așteptați!\nSe verifică fișierele...";
  c.Position = {0, -3.5f, 0};
  c.FontSize = 11;
  c.Width = 16;
  c.Height = 2.5f;
  c.TextColor = {1, 1, 1, 1};
  c.SortingOrder = 5;
  c.TextAlignment = "Center";
  c.alignment_ = Engine::TextAlignment::Center;
  return c;
}

std::string LoadingScreenTextConfig::ToJson() const {
  Json j{{"Text", Text},
         {"Position", {{"x", Position.x}, {"y", Position.y}, {"z", Position.z}}},
         {"FontSize", FontSize},
         {"Width", Width},
         {"Height", Height},
         {"TextColor", {{"r", TextColor.r}, {"g", TextColor.g}, {"b", TextColor.b}, {"a", TextColor.a}}},
         {"SortingOrder", SortingOrder},
         {"TextAlignment", TextAlignment}};
  // Stays on one line and keeps the Romanian letters as UTF-8; the replace handler swaps invalid
  // bytes for U+FFFD where the default handler would throw.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

LoadingScreenTextConfig LoadingScreenTextConfig::GetConfig() {
  auto asset = Engine::TextAsset::Load("loadingScreenTextConfig");
  if (!asset) {
    LoadingScreenTextConfig d = Defaults();
    Engine::Log::Info(d.ToJson());
    return d;
  }
  LoadingScreenTextConfig c;
  // With exceptions off, bad syntax yields a discarded value, which fails is_object() just as an
  // array or a bare number does.
  Json j = Json::parse(asset->Text(), nullptr, false);
  if (!j.is_object()) {
    // A damaged resource must not take the loading screen down: keep the defaults.
    Engine::Log::Error("loadingScreenTextConfig is not a JSON object; using the default text settings");
    return Defaults();
  }
  if (auto it = j.find("Text"); it != j.end() && it->is_string()) c.Text = it->get<std::string>();
  c.Position = vec3(j, "Position");
  c.FontSize = integer(j, "FontSize");
  c.Width = number(j, "Width");
  c.Height = number(j, "Height");
  c.TextColor = color(j, "TextColor");
  c.SortingOrder = integer(j, "SortingOrder");
  if (auto it = j.find("TextAlignment"); it != j.end() && it->is_string()) c.TextAlignment = it->get<std::string>();
  // A missing or non-string TextAlignment leaves the name empty and ends up here as well.
  if (!parseAlignment(c.TextAlignment, c.alignment_)) {
    c.alignment_ = Engine::TextAlignment::Center;
    c.TextAlignment = "Center";
    Engine::Log::Warning("Invalid TextAlignment value, defaulting to Center");
  }
  return c;
}

}  // namespace KivUtils::Interface
