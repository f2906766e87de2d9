/*
 * Turns resource paths into sprites and atlases and registers the loaders that do it. A path is
 * looked up in the atlas index first; a path that is not indexed is tried as a loose picture, one
 * extension after another. Loading on demand, LoadAsync and the scene preparer share these
 * helpers, and the last two split the work so that decoding runs on a worker while cache and
 * renderer are touched on the main thread. The index and the record of failed decodes are shared
 * by all callers, each behind its own mutex.
 */
#include "engine/io/JsonValue.h"
#include "engine/render/Sprite.h"

#include <SDL.h>

#include <map>
#include <mutex>

#include "engine/events/MainThreadQueue.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/render/AssetFiles.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Resources.h"
#include "engine/scene/ScenePreparation.h"

namespace Engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit,
                                       std::string name) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  // Size() divides by this value, so zero, negative and NaN scales all become 100.
  s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  s->name = std::move(name);
  return s;
}

// The result holds two corners, not a corner and a size: for a 256x128 texture, rect {64, 32, 64,
// 32} gives {0.25, 0.25, 0.5, 0.5}. Without a usable texture size it is the whole range, which
// avoids dividing by zero.
Rect Sprite::UV() const {
  if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return {0, 0, 1, 1};
  float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
  return {rect.x / w, rect.y / h, (rect.x + rect.width) / w, (rect.y + rect.height) / h};
}

// The map compares with std::less<>, so the view is looked up without building a string.
std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view spriteName) const {
  auto it = sprites_.find(spriteName);
  return it == sprites_.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::Names() const {
  std::vector<std::string> out;
  for (auto& [n, s] : sprites_) out.push_back(n);
  return out;
}

namespace {

// Both numbers must be valid or the whole fallback is kept: [0.2, "a"] does not change x alone.
Vec2 vec2Of(const Json& j, Vec2 fallback) {
  if (j.is_array() && j.size() == 2) {
    const auto x = JsonNumber<float>(j[0]), y = JsonNumber<float>(j[1]);
    if (x && y) return {*x, *y};
  }
  return fallback;
}

// Each setting is applied on its own, and a missing or malformed one leaves the sprite's present
// value. Atlas entries and .sprite.json files both come through here, so they share the same keys.
void applySpriteInfo(Sprite& s, const Json& j) {
  if (!j.is_object()) return;
  s.pivot = vec2Of(j.value("pivot", Json()), s.pivot);
  // The default of 0 fails the test, so a missing key keeps the present scale.
  if (auto ppu = JsonValue(j, "pixelsPerUnit", 0.0f); ppu > 0) s.pixelsPerUnit = ppu;
  if (auto it = j.find("border"); it != j.end() && it->is_array() && it->size() == 4) {
    std::optional<float> b[4];
    for (int i = 0; i < 4; ++i) b[i] = JsonNumber<float>((*it)[static_cast<std::size_t>(i)]);
    // All four numbers are needed, in the order of SpriteBorder's fields: left, bottom, right,
    // top.
    if (b[0] && b[1] && b[2] && b[3]) s.border = {*b[0], *b[1], *b[2], *b[3]};
  }
}

// Pictures that would not decode, by file and the time it was written: a damaged picture is tried
// (and reported) once, not at every use; a file that is replaced is tried again.
struct DecodeFailures {
  std::mutex mutex;
  std::map<std::filesystem::path, std::filesystem::file_time_type> files;

  // A time that cannot be read counts as not known, so the file is tried again. The disk is asked
  // before the lock is taken, to keep the locked part short.
  bool Known(const std::filesystem::path& file) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    std::lock_guard lock(mutex);
    auto it = files.find(file);
    return it != files.end() && !ec && it->second == written;
  }
  void Remember(const std::filesystem::path& file) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    std::lock_guard lock(mutex);
    files[file] = written;
  }
};
DecodeFailures& decodeFailures() {
  static DecodeFailures f;
  return f;
}

// The content build's packed pixels first, then the common formats.
constexpr const char* kPictureExtensions[] = {".pixels", ".png", ".jpg", ".jpeg", ".webp"};

// The first extension whose file exists decides the result. A damaged "cat.pixels" therefore gives
// null even when a good "cat.png" lies beside it.
std::shared_ptr<Texture> loadTexture(const std::string& path) {
  for (const char* ext : kPictureExtensions) {
    auto file = AssetFile(path, ext);
    if (!file || !std::filesystem::exists(*file)) continue;
    // No message here: the warning was logged when the failure was remembered.
    if (decodeFailures().Known(*file)) return nullptr;
    std::string error;
    auto t = Texture::FromFile(*file, &error);
    if (!t) {
      Log::Warning("RENDER: cannot decode picture \"" + path + "\": " + error);
      decodeFailures().Remember(*file);
    }
    return t;
  }
  return nullptr;
}

// Which atlas holds which sprite path; written by the content build.
struct SpriteIndex {
  std::mutex mutex;
  std::filesystem::path loadedFor;
  bool loaded = false;
  std::map<std::string, std::pair<std::string, std::string>, std::less<>> entries;  // path → (atlas, name)

  // Reads the index on first use and again when the assets folder changes. The lock covers the
  // reading too, so a second thread waits for the filled map. The answer is a copy because a later
  // call may clear the entries.
  std::optional<std::pair<std::string, std::string>> Find(const std::string& path) {
    std::lock_guard lock(mutex);
    std::filesystem::path assets = Paths::Assets();
    if (!loaded || loadedFor != assets) {
      entries.clear();
      // Set before the file is read, so a missing index leaves the map empty and is not looked for
      // again at every call.
      loaded = true;
      loadedFor = assets;
      if (auto j = ReadJsonFile(assets / "Atlases" / "index.json", "RENDER"); j && j->is_object()) {
        for (auto& [k, v] : j->items())
          if (v.is_object()) entries[k] = {v.value("atlas", ""), v.value("name", "")};
      }
    }
    auto it = entries.find(path);
    if (it == entries.end()) return std::nullopt;
    return it->second;
  }
};
SpriteIndex& spriteIndex() {
  static SpriteIndex i;
  return i;
}

std::shared_ptr<Sprite> loadSprite(const std::string& path) {
  // An indexed path does not fall back to a loose picture: if its atlas fails, the result is null.
  if (auto packed = spriteIndex().Find(path)) {
    auto atlas = Resources::Load<SpriteAtlas>(packed->first);
    if (atlas) {
      // This is the atlas's own shared object, so a change to it is seen by everyone who holds
      // that sprite.
      if (auto s = atlas->GetSprite(packed->second)) return s;
    }
    Log::Warning("RENDER: atlas \"" + packed->first + "\" has no sprite \"" + packed->second + "\" for \"" + path + "\"");
    return nullptr;
  }
  auto tex = loadTexture(path);
  if (!tex) return nullptr;
  auto s = Sprite::Create(tex, {0, 0, static_cast<float>(tex->Width()), static_cast<float>(tex->Height())});
  auto slash = path.rfind('/');
  // "Pictures/Animals/cat" is named "cat".
  s->name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (auto info = AssetFile(path, ".sprite.json"))
    if (auto j = ReadJsonFile(*info, "RENDER")) applySpriteInfo(*s, *j);
  return s;
}

// A picture decoded on a worker thread, waiting for the main thread to take it.
struct DecodedPicture {
  SDL_Surface* surface = nullptr;
  Json info;
  // Frees a surface that nobody took over; the completion callback clears the pointer when it
  // hands the surface to a texture.
  ~DecodedPicture() {
    if (surface) SDL_FreeSurface(surface);
  }
};

}  // namespace

std::shared_ptr<AsyncRead> Sprite::LoadAsync(const std::string& resourcePath, LoadDone onDone) {
  // The early exits of LoadAsync report through the main-thread queue instead of calling onDone
  // directly. They also return a null AsyncRead, which therefore means "no read was started", not
  // "failed".
  auto later = [&onDone](std::shared_ptr<Sprite> s, std::string error) {
    MainThreadQueue::Post([onDone, s = std::move(s), error = std::move(error)] { onDone(s, error); });
  };
  if (spriteIndex().Find(resourcePath)) {
    // A packed sprite is loaded right here on the calling thread; only loose pictures go to a
    // worker.
    auto s = loadSprite(resourcePath);
    later(s, s ? "" : "no such sprite in its atlas");
    return nullptr;
  }
  std::optional<std::filesystem::path> file;
  for (const char* ext : kPictureExtensions) {
    file = AssetFile(resourcePath, ext);
    if (file && std::filesystem::exists(*file)) break;
    // AssetFile may name a file that does not exist. Clearing it after each miss makes an empty
    // optional after the loop mean that nothing was found.
    file.reset();
  }
  if (!file) {
    later(nullptr, "no picture file");
    return nullptr;
  }
  // Decoders are set up here, once, not on the workers.
  InitPictureDecoders();
  std::optional<std::filesystem::path> infoFile = AssetFile(resourcePath, ".sprite.json");
  // Runs on the worker, so it only decodes and parses; the Texture and Sprite are made in the
  // completion callback below.
  auto step = [infoFile](const std::string& bytes, std::string& error) -> std::shared_ptr<void> {
    SDL_Surface* s = DecodePicture(bytes, error);
    if (!s) return nullptr;
    auto d = std::make_shared<DecodedPicture>();
    d->surface = s;
    // Parsing is told not to throw: malformed text yields a discarded value, which the callback
    // skips, and a missing file leaves info null, which applySpriteInfo ignores.
    if (infoFile)
      if (auto text = Files::Read(*infoFile)) d->info = Json::parse(*text, nullptr, false);
    return d;
  };
  std::string name = resourcePath.substr(resourcePath.rfind('/') == std::string::npos ? 0 : resourcePath.rfind('/') + 1);
  return AsyncRead::Start(*file, step, [onDone, name, source = *file](const AsyncRead& op) {
    if (!op.Succeeded()) {
      onDone(nullptr, op.Error());
      return;
    }
    auto* d = static_cast<DecodedPicture*>(op.Result().get());
    auto tex = Texture::FromSurface(d->surface, source);
    // FromSurface owns the surface even when it fails, so the pointer is cleared before the result
    // is checked; otherwise ~DecodedPicture would free it a second time.
    d->surface = nullptr;
    if (!tex) {
      onDone(nullptr, "cannot take the decoded pixels");
      return;
    }
    auto s = Sprite::Create(tex, {0, 0, static_cast<float>(tex->Width()), static_cast<float>(tex->Height())});
    s->name = name;
    if (!d->info.is_discarded()) applySpriteInfo(*s, d->info);
    onDone(s, "");
  });
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Load(const std::string& resourcePath) {
  auto j = ReadAssetJson(resourcePath, ".atlas.json", "RENDER");
  if (!j) return nullptr;
  auto atlas = std::make_shared<SpriteAtlas>();
  auto slash = resourcePath.rfind('/');
  atlas->name = slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
  std::string texName = JsonValue(*j, "texture", "");
  std::string texPath = (slash == std::string::npos ? std::string() : resourcePath.substr(0, slash + 1)) + texName;
  auto dot = texPath.rfind('.');
  // The extension is cut so that loadTexture can choose the format: "Atlases/Animals.png" becomes
  // "Atlases/Animals", and ".pixels" is tried first. A dot followed by a slash belongs to a
  // folder, so "Atlases/v1.2/Animals" stays whole.
  if (dot != std::string::npos && texPath.find('/', dot) == std::string::npos) texPath = texPath.substr(0, dot);
  atlas->texture = loadTexture(texPath);
  if (!atlas->texture) {
    Log::Warning("RENDER: atlas \"" + resourcePath + "\" has no texture \"" + texName + "\"");
    return nullptr;
  }
  const auto sprites = j->find("sprites");
  // An atlas without a sprite list is valid but empty; null is kept for a missing description or
  // texture.
  if (sprites == j->end() || !sprites->is_array()) return atlas;
  for (const auto& e : *sprites) {
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("rect")) continue;
    const Json& r = e["rect"];
    if (!r.is_array() || r.size() != 4) continue;
    std::optional<float> v[4];
    for (int i = 0; i < 4; ++i) v[i] = JsonNumber<float>(r[static_cast<std::size_t>(i)]);
    // Zero width or height is accepted, negative is not. One bad entry is skipped and the rest of
    // the atlas still loads.
    if (!v[0] || !v[1] || !v[2] || !v[3] || *v[2] < 0 || *v[3] < 0) {
      Log::Warning("RENDER: atlas \"" + resourcePath + "\" has a bad rectangle for \"" + e["name"].get<std::string>() + "\"");
      continue;
    }
    auto s = Sprite::Create(atlas->texture, {*v[0], *v[1], *v[2], *v[3]});
    s->name = e["name"].get<std::string>();
    applySpriteInfo(*s, e);
    // When a name occurs twice, the later entry replaces the earlier one.
    atlas->sprites_[s->name] = s;
  }
  return atlas;
}

void RegisterRenderResourceLoaders() {
  Resources::RegisterLoader<Texture>([](const std::string& p) { return loadTexture(p); });
  Resources::RegisterLoader<Sprite>([](const std::string& p) { return loadSprite(p); });
  Resources::RegisterLoader<SpriteAtlas>([](const std::string& p) { return SpriteAtlas::Load(p); });
  Resources::RegisterLoader<Material>([](const std::string& p) { return Material::Load(p); });
}

namespace {

// Only looks for the file and does not decode it. With the error code, a file system error counts
// as "not there" instead of throwing.
bool hasLoosePicture(const std::string& path) {
  std::error_code ec;
  for (const char* ext : kPictureExtensions)
    if (auto file = AssetFile(path, ext); file && std::filesystem::is_regular_file(*file, ec)) return true;
  return false;
}

// The atlases and loose pictures a scene names, decoded on a worker; on the main thread they go
// into the cache and onto the renderer.
void registerPicturePreparer() {
  // The first function turns a text from the scene into a key: nullopt when it is no picture, an
  // empty string when it is already cached. Sprites of one atlas all give the same key, such as
  // "atlas Atlases/Animals".
  ScenePreparation::RegisterPreparer(
      {[](const std::string& text) -> std::optional<std::string> {
         if (auto packed = spriteIndex().Find(text)) {
           if (Resources::IsCached<SpriteAtlas>(packed->first)) return std::string();
           return "atlas " + packed->first;
         }
         // The cheap slash test comes first, so plain words cost no file lookups.
         if (text.find('/') == std::string::npos || !hasLoosePicture(text)) return std::nullopt;
         return Resources::IsCached<Sprite>(text) ? std::string() : "picture " + text;
       },
       [](const std::string& key, std::string& error) -> std::function<void()> {
         const bool isAtlas = key.rfind("atlas ", 0) == 0;
         // Cuts at the first space only, so a path that has spaces itself stays whole.
         const std::string path = key.substr(key.find(' ') + 1);
         if (isAtlas) {
           // Calls the loader directly, not through Resources, so the cache stays untouched until
           // the returned function runs.
           auto atlas = SpriteAtlas::Load(path);
           if (!atlas) {
             error = "the atlas cannot be read";
             return nullptr;
           }
           return [path, atlas] {
             // The atlas may have been cached while the worker was decoding; the cached one then
             // wins and this one is dropped.
             if (!Resources::IsCached<SpriteAtlas>(path)) Resources::Provide<SpriteAtlas>(path, atlas);
             // Asks the cache for the atlas that won, and uploads it now rather than at its first
             // draw.
             if (auto held = Resources::Load<SpriteAtlas>(path); held && held->texture) held->texture->Native();
           };
         }
         auto sprite = loadSprite(path);
         if (!sprite) {
           error = "the picture cannot be decoded";
           return nullptr;
         }
         return [path, sprite] {
           if (!Resources::IsCached<Sprite>(path)) Resources::Provide<Sprite>(path, sprite);
           if (auto held = Resources::Load<Sprite>(path); held && held->texture) held->texture->Native();
         };
       }});
}

// Initialising this constant performs both registrations, so start-up code needs no call of its
// own.
const bool registered = [] {
  RegisterRenderResourceLoaders();
  registerPicturePreparer();
  return true;
}();
}  // namespace

}  // namespace Engine
