/*
 * Describes typefaces as four file paths and opens them through SDL_ttf when a face is first asked
 * for. Load reads a font's JSON and resolves its names inside the assets folder, and FromFiles
 * fills in styles that are not given. Face then opens the file and keeps the result in a
 * process-wide table, shared by all Font objects and guarded by a mutex. Default picks the packed
 * font or, without it, the system ones.
 */
#include "engine/io/JsonValue.h"
#include "engine/text/Font.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/AssetFiles.h"
#include "engine/scene/Resources.h"

namespace Engine {
namespace {

struct Faces {
  std::mutex mutex;
  // Keyed by file, pixel size and outline. The table keeps the pointers it hands out, so a caller
  // must not close one: the next request would get it again.
  std::map<std::tuple<std::string, int, int>, TTF_Font*> open;
  // Keyed by file alone: after one failure no new size of that file is tried, and the warning is
  // logged once.
  std::map<std::string, bool> failed;
};
Faces& faces() {
  static Faces f;
  return f;
}

bool ensureTtf() {
  // Tried once per run; a failure is remembered, and Face then returns null from there on.
  static bool ok = [] {
    if (TTF_WasInit() || TTF_Init() == 0) return true;
    Log::Error(std::string("TEXT: cannot start the font library: ") + TTF_GetError());
    return false;
  }();
  return ok;
}

std::string assetPath(const std::string& rel) {
  if (rel.empty()) return {};
  std::filesystem::path base = Paths::Assets();
  std::filesystem::path p = base / rel;
  // A path leading out of the assets gives an empty string, which FromFiles treats like a style
  // not given.
  if (!Paths::IsInside(base, p)) return {};
  return p.string();
}

const char* kSystemLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-";
const char* kSystemDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans";

}  // namespace

std::shared_ptr<Font> Font::FromFiles(std::string regular, std::string bold, std::string italic, std::string boldItalic,
                                      std::shared_ptr<Font> fallback) {
  auto f = std::make_shared<Font>();
  f->files[0] = std::move(regular);
  // The order matters, as later styles borrow from earlier ones. With only regular R and bold B
  // given, the four entries become R, B, R, B.
  f->files[1] = bold.empty() ? f->files[0] : std::move(bold);
  f->files[2] = italic.empty() ? f->files[0] : std::move(italic);
  f->files[3] = boldItalic.empty() ? f->files[1] : std::move(boldItalic);
  f->fallback = std::move(fallback);
  return f;
}

std::shared_ptr<Font> Font::Load(const std::string& resourcePath) {
  auto found = ReadAssetJson(resourcePath, ".font.json", "TEXT");
  if (!found) return nullptr;
  const Json& j = *found;
  if (!j.contains("regular")) {
    Log::Warning("TEXT: font \"" + resourcePath + "\" has no \"regular\" face");
    return nullptr;
  }
  std::shared_ptr<Font> fallback;
  // A font that names itself gets no fallback, since this would ask for the very font still being
  // loaded.
  if (auto fb = JsonValue(j, "fallback", ""); !fb.empty() && fb != resourcePath) fallback = Resources::Load<Font>(fb);
  auto f = FromFiles(assetPath(JsonValue(j, "regular", "")), assetPath(JsonValue(j, "bold", "")), assetPath(JsonValue(j, "italic", "")),
                     assetPath(JsonValue(j, "boldItalic", "")), fallback);
  f->name = resourcePath;
  return f;
}

std::shared_ptr<Font> Font::Default() {
  static std::shared_ptr<Font> systemFont;
  static std::shared_ptr<Font> resolved;
  static std::filesystem::path resolvedFor;
  std::filesystem::path assets = Paths::Assets();
  // The answer holds for one assets folder; when that changes, the packed font is looked for
  // again.
  if (resolved && resolvedFor == assets) return resolved;
  resolvedFor = assets;
  if (auto f = Resources::Load<Font>("Fonts & Materials/LiberationSans SDF")) return resolved = f;
  if (!systemFont) {
    std::string d = kSystemDejaVu;
    // Only paths are stored here, so a missing system font shows later, as a null Face.
    auto dejavu = FromFiles(d + ".ttf", d + "-Bold.ttf", d + "-Oblique.ttf", d + "-BoldOblique.ttf");
    dejavu->name = "DejaVu Sans";
    std::string l = kSystemLiberation;
    systemFont = FromFiles(l + "Regular.ttf", l + "Bold.ttf", l + "Italic.ttf", l + "BoldItalic.ttf", dejavu);
    systemFont->name = "Liberation Sans";
  }
  return resolved = systemFont;
}

TTF_Font* Font::Face(int style, int pixelSize, int outline) const {
  if (!ensureTtf()) return nullptr;
  style = style < 0 || style > 3 ? 0 : style;
  const std::string& file = files[style].empty() ? files[0] : files[style];
  if (file.empty()) return nullptr;
  Faces& fs = faces();
  // Held through the opening, so two threads asking for the same face cannot both open it.
  std::lock_guard lock(fs.mutex);
  auto key = std::make_tuple(file, pixelSize, outline);
  if (auto it = fs.open.find(key); it != fs.open.end()) return it->second;
  if (fs.failed.count(file)) return nullptr;
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
  if (!f) {
    fs.failed[file] = true;
    Log::Warning("TEXT: cannot open the font file " + file + ": " + TTF_GetError());
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  // The outline is a setting of the open face itself, which is why it is part of the key: a shared
  // face would change for its other users.
  if (outline > 0) TTF_SetFontOutline(f, outline);
  fs.open[key] = f;
  return f;
}

bool Font::HasGlyph(int style, char32_t cp) const {
  // The size is arbitrary here, but the 16-pixel face stays open and counts in OpenFaceCount. The
  // fallback font is not asked.
  TTF_Font* f = Face(style, 16);
  return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp)) != 0;
}

namespace {
const bool registered = [] {
  Resources::RegisterLoader<Font>([](const std::string& p) { return Font::Load(p); });
  return true;
}();
}  // namespace

std::size_t Font::OpenFaceCount() {
  Faces& f = faces();
  std::lock_guard lock(f.mutex);
  return f.open.size();
}

}  // namespace Engine
