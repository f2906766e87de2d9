#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace Engine {

class AsyncRead;

// Edges of a nine-slice sprite in pixels: corners keep their size, edges and middle stretch.
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

// A region of a texture with a pivot, drawn at pixelsPerUnit texture pixels per world unit.
// Loaded by resource path ("Pictures/Animals/cat"): from its atlas when the content build
// packed it into one, else from the loose picture "<path>.pixels" (the content build's packed
// pixels; else .png, .jpg, .webp) with an optional
// "<path>.sprite.json" ({"pivot": [x, y], "pixelsPerUnit": n, "border": [l, b, r, t]}).
class Sprite {
 public:
  std::string name;
  std::shared_ptr<Texture> texture;
  Rect rect;                 // in texture pixels, from the top-left corner
  Vec2 pivot{0.5f, 0.5f};    // 0…1 of the rect, from its bottom-left corner
  float pixelsPerUnit = 100;
  SpriteBorder border;

  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100, std::string name = {});
  // Loads the loose picture of a resource path with the file read and decoded on a worker
  // thread; onDone runs on the main thread with the sprite, or null and the reason. A sprite packed
  // in an atlas is taken from the atlas. The sprite is not cached by Resources: dropping it frees it.
  using LoadDone = std::function<void(std::shared_ptr<Sprite> sprite, const std::string& error)>;
  static std::shared_ptr<AsyncRead> LoadAsync(const std::string& resourcePath, LoadDone onDone);
  // Size in world units.
  Vec2 Size() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
  // Texture coordinates 0…1 of the rect (u0, v0 top-left; u1, v1 bottom-right).
  Rect UV() const;
};

// Sprites packed into one texture at content-build time, loaded by resource path
// ("Atlases/Animals" → "Atlases/Animals.atlas.json" + its texture).
class SpriteAtlas {
 public:
  std::string name;
  std::shared_ptr<Texture> texture;
  // The shared sprite of that name; null when the atlas has none.
  std::shared_ptr<Sprite> GetSprite(std::string_view spriteName) const;
  std::vector<std::string> Names() const;
  std::size_t Count() const { return sprites_.size(); }

  // Parses an atlas description; null when it is malformed or its texture is missing.
  static std::shared_ptr<SpriteAtlas> Load(const std::string& resourcePath);

 private:
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
};

// Registers the Texture, Sprite and SpriteAtlas loaders with Resources (done at start-up; again
// after Resources::ClearLoaders).
void RegisterRenderResourceLoaders();

}  // namespace Engine
