#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Watched.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Resources.h"

struct SDL_Texture;

namespace Engine {

class Camera;

// Axis-aligned box in world units.
struct RenderBounds {
  Vec2 center;
  Vec2 extents;  // half the size
  Vec2 Min() const { return center - extents; }
  Vec2 Max() const { return center + extents; }
  Vec2 Size() const { return extents * 2; }
  bool Contains(Vec2 p) const {
    return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
           p.y <= center.y + extents.y;
  }
  static RenderBounds FromPoints(const Vec2* points, int count);
};

// Collects the triangles of one frame and hands them to SDL_RenderGeometry, one call for each run
// of geometry that shares a texture. Coordinates are in the current space (world units while a
// camera draws, screen pixels for overlays); the context maps them to pixels.
class DrawContext {
 public:
  struct Vertex {
    Vec2 position;
    Color color;
    Vec2 uv;
  };

  const Camera* camera = nullptr;  // null while overlays draw
  // Current space → screen pixels (y up).
  Affine2 toScreen;
  // Screen pixels per unit of the current space (for crisp text).
  float PixelScale() const;

  // A textured quad: corners in current space, counter-clockwise from bottom-left; uv rect as
  // (u0, v0, u1, v1) with v0 at the top. Null texture draws plain colour.
  void Quad(SDL_Texture* texture, const Vec2 corners[4], Rect uv, Color color);
  void Triangles(SDL_Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount);
  // A sprite quad with the renderer's material applied (gray twin for gray shaders).
  void SpriteQuad(Sprite& sprite, const Vec2 corners[4], Rect uv, Color color, const Material* material);
  // A nine-slice sprite filling the local rectangle `box` under the affine `local` (current space).
  void SlicedSprite(Sprite& sprite, const Affine2& local, Rect box, Color color, const Material* material,
                    float pixelsPerUnitScale = 1);

  // Clips what follows to a screen rectangle (pixels, y up) inside the current one, until PopClip.
  void PushClip(Rect screenRect);
  void PopClip();

  void Flush();
  // Drops the geometry gathered so far without sending it (measuring the engine's own work).
  void Discard();
  std::uint64_t DrawCalls() const { return drawCalls_; }
  std::uint64_t Quads() const { return quads_; }

 private:
  friend class FrameRenderer;
  std::vector<float> xy_;
  std::vector<std::uint32_t> colors_;
  std::vector<float> uv_;
  std::vector<int> indices_;
  SDL_Texture* texture_ = nullptr;
  float screenHeight_ = 0;
  bool snapToPixels_ = false;
  std::vector<Rect> clips_;  // screen pixels, y up; the first is the camera's viewport
  std::uint64_t drawCalls_ = 0;
  std::uint64_t quads_ = 0;
};

// Anything the frame renderer draws in sorting order: renderers, and canvases of the UI.
class DrawSource {
 public:
  virtual ~DrawSource() = default;
  virtual int DrawLayerIndex() const = 0;  // position of its sorting layer
  virtual int DrawOrder() const = 0;       // order within the layer
  // Screen overlays draw after every camera, in screen pixels.
  virtual bool IsScreenOverlay() const { return false; }
  // False while something else draws it (a canvas drawing its labels).
  virtual bool IsDrawnByFrame() const { return true; }
  virtual void Draw(DrawContext& ctx) = 0;
  std::uint64_t drawSequence = 0;  // registration order breaks ties
};

// Counts every change of any renderer's sorting layer or order (Watched fields).
struct RendererSorting {
  static inline std::uint64_t changes = 0;
};

// Base of every component that draws in the world: sorting layer and order, material, bounds.
// Disabled renderers (or inactive objects) draw nothing.
class Renderer : public Component, public DrawSource {
 public:
  Watched<std::string, RendererSorting> sortingLayerName{"Default"};
  Watched<int, RendererSorting> sortingOrder{0};
  // Grows with every change of any renderer's sorting layer or order.
  static std::uint64_t SortingChanges() { return RendererSorting::changes; }

  static void Describe(Fields<Renderer>& f) {
    f("sortingLayerName", &Renderer::sortingLayerName)("sortingOrder", &Renderer::sortingOrder)(
        "material", &Renderer::material_);
  }

  int SortingLayerIndex() const;
  // World-space box of what it draws (zero size at its position when it draws nothing).
  virtual RenderBounds Bounds() const;
  bool IsVisible() const { return IsActiveAndEnabled() && !claimed_; }

  // The material (shared with other renderers that were given the same one); null draws with the
  // default shader.
  const std::shared_ptr<Material>& GetMaterial() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); ownsMaterial_ = false; }
  // A copy of the material that only this renderer uses, made on first call (so a property
  // change touches this renderer alone).
  Material& OwnMaterial();

  // A canvas that draws this renderer itself takes it out of the world pass.
  void SetClaimed(bool claimed) { claimed_ = claimed; }

  int DrawLayerIndex() const override { return SortingLayerIndex(); }
  int DrawOrder() const override { return sortingOrder; }
  bool IsDrawnByFrame() const override { return !claimed_; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  std::shared_ptr<Material> material_;
  bool ownsMaterial_ = false;
  bool claimed_ = false;
  mutable int cachedLayerIndex_ = 0;
  mutable unsigned cachedLayerVersion_ = 0;
  mutable std::uint32_t cachedLayerNameVersion_ = 0;
};

}  // namespace Engine
