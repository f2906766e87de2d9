#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/text/Font.h"
#include "engine/text/RichText.h"

namespace Engine {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
inline constexpr auto EnumEntries(TextAlignment*) {
  return std::array{std::pair{"TopLeft", TextAlignment::TopLeft},       std::pair{"Top", TextAlignment::Top},
                    std::pair{"TopRight", TextAlignment::TopRight},     std::pair{"Left", TextAlignment::Left},
                    std::pair{"Center", TextAlignment::Center},         std::pair{"Right", TextAlignment::Right},
                    std::pair{"BottomLeft", TextAlignment::BottomLeft}, std::pair{"Bottom", TextAlignment::Bottom},
                    std::pair{"BottomRight", TextAlignment::BottomRight}};
}
// false when the name is not one of the alignment names above.
bool ParseTextAlignment(const std::string& name, TextAlignment& out);

// A text label in the world or, placed on a canvas, in the UI. World labels lay out in the box
// `size` (world units) around their position (pivot 0…1) with fontSize points of 0.1 world
// units; UI labels take their box from their rectangle on the canvas, one point per canvas unit.
// Rich text: <b>, <i>, <color=...>, <size=...>, <link="ID">. Glyphs the font lacks come from its
// fallback font. The picture is made again only when the text or its style (or the drawn pixel
// size) changes; colour alpha alone never does.
class TextLabel : public Renderer {
 public:
  std::string text;
  std::shared_ptr<Font> font;  // null: the default font
  float fontSize = 36;
  Color color = Color::White();
  TextAlignment alignment = TextAlignment::TopLeft;
  bool wordWrap = true;
  Vec2 size{20, 5};
  Vec2 pivot{0.5f, 0.5f};
  float outlineWidth = 0;  // 0…1, relative to the font size
  Color outlineColor = Color::Black();
  bool richText = true;
  bool raycastTarget = true;  // UI labels: catches pointer rays
  // Best fit: the largest size from fontSizeMin to fontSizeMax at which the text fits its box.
  bool autoSize = false;
  float fontSizeMin = 10;
  float fontSizeMax = 72;

  static void Describe(Fields<TextLabel>& f) {
    f.Inherit<Renderer>()("text", &TextLabel::text)("font", &TextLabel::font)("fontSize", &TextLabel::fontSize)(
        "color", &TextLabel::color)("alignment", &TextLabel::alignment)("wordWrap", &TextLabel::wordWrap)(
        "size", &TextLabel::size)("pivot", &TextLabel::pivot)("outlineWidth", &TextLabel::outlineWidth)(
        "outlineColor", &TextLabel::outlineColor)("richText", &TextLabel::richText)(
        "raycastTarget", &TextLabel::raycastTarget)("autoSize", &TextLabel::autoSize)(
        "fontSizeMin", &TextLabel::fontSizeMin)("fontSizeMax", &TextLabel::fontSizeMax);
  }

  // The size in use after best fit (fontSize without it), as last laid out.
  float ActualFontSize() const { return autoSize ? actualFontSize_ : fontSize; }

  void SetText(std::string t) { text = std::move(t); }
  // ID of the link under a screen point (as last drawn, or through the main camera for a world
  // label not drawn yet); empty when none.
  std::string LinkAt(Vec3 screenPoint);
  int LinkIndexAt(Vec3 screenPoint);
  const std::vector<std::string>& LinkIds();
  // Size of the laid-out text in box units (world units for world labels).
  Vec2 TextSize();

  // Draws into a box given in the units of `boxToCurrent` (canvases call this for UI labels).
  void DrawInBox(DrawContext& ctx, const Affine2& boxToCurrent, Rect box, float unitsPerPoint, float alpha = 1);

  RenderBounds Bounds() const override;
  void Draw(DrawContext& ctx) override;

  // Pictures made so far by all labels (benchmarks, tests).
  static std::uint64_t RasterCount();

 private:
  struct Segment {
    std::string text;
    _TTF_Font* face = nullptr;
    _TTF_Font* outlineFace = nullptr;
    Color color;
    int link = -1;
    float x = 0, width = 0;
    int line = 0;
    int ascent = 0;
  };
  struct Line {
    float top = 0, height = 0, width = 0;
    int ascent = 0;
  };
  struct Key {
    std::string text;
    const Font* font = nullptr;
    int basePixels = 0;
    float r = 1, g = 1, b = 1;
    TextAlignment alignment = TextAlignment::TopLeft;
    bool wordWrap = true;
    int boxWidth = 0;
    int outline = 0;
    Color outlineColor;
    bool richText = true;
    int boxHeight = 0;  // best fit only
    float minPoints = 0, maxPoints = 0, points = 0;
    bool operator==(const Key&) const = default;
  };

  Rect worldBox() const;
  void ensure(float pixelsPerBoxUnit, float unitsPerPoint, float boxWidthUnits, float boxHeightUnits);
  void layout(const Key& key, float points, float pixelsPerPoint);
  void rasterise(const Key& key);
  Affine2 placement(const Affine2& boxToCurrent, Rect box) const;  // raster pixels → current space

  Key key_;
  bool built_ = false;
  RichText parsed_;
  std::string parsedFrom_;
  bool parsedRich_ = true;
  std::vector<Segment> segments_;
  std::vector<Line> lines_;
  int rasterW_ = 0, rasterH_ = 0, pad_ = 0;
  float pixelsPerUnit_ = 1;  // raster pixels per box unit
  std::shared_ptr<Texture> texture_;
  bool drawn_ = false;
  Affine2 rasterToScreen_;
  float actualFontSize_ = 0;
};

}  // namespace Engine
