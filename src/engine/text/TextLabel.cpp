/*
 * Turns a label's text into one cached texture and draws it as a single quad. Drawing calls
 * ensure, as do link tests on a label not yet drawn and size queries before the first build; it
 * makes a Key from the current fields and pixel scale and stops early when that equals the last
 * one. Otherwise layout places Segments on Lines in raster pixels and rasterise paints them, in
 * that order, because painting reads the members layout fills. placement maps the raster, y down,
 * into the box, y up, and the stored screen matrix lets link tests run the mapping backwards.
 */
#include "engine/text/TextLabel.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/TweenComponents.h"

namespace Engine {

namespace {
// Fade and Color tweens of a TweenAnimation animate labels too.
[[maybe_unused]] const bool colorTweens = (TweenAnimation::AddColorTarget<TextLabel>(2), true);
}  // namespace

KIV_COMPONENT(TextLabel);

namespace {

std::uint64_t& rasterCount() {
  static std::uint64_t n = 0;
  return n;
}

// Next code point of UTF-8 text; bad bytes read as U+FFFD one byte at a time.
char32_t nextCodepoint(const std::string& s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The top bits of the first byte give the length. E2 starts with 1110, so E2 82 AC is three
  // bytes long, and the payloads 2, 02 and 2C join to U+20AC. A length of 0 marks a byte that
  // cannot start a character.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((c >> 6) != 2) {
      // Stepping one byte, not len, lets decoding resume inside the broken sequence, so a valid
      // character there is not swallowed.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<std::size_t>(len);
  return cp;
}

int hAlign(TextAlignment a) {  // 0 left, 1 centre, 2 right
  switch (a) {
    case TextAlignment::Top: case TextAlignment::Center: case TextAlignment::Bottom: return 1;
    case TextAlignment::TopRight: case TextAlignment::Right: case TextAlignment::BottomRight: return 2;
    default: return 0;
  }
}
int vAlign(TextAlignment a) {  // 0 top, 1 middle, 2 bottom
  switch (a) {
    case TextAlignment::Left: case TextAlignment::Center: case TextAlignment::Right: return 1;
    case TextAlignment::BottomLeft: case TextAlignment::Bottom: case TextAlignment::BottomRight: return 2;
    default: return 0;
  }
}

// Source-over for straight (not premultiplied) alpha, which SDL's own blend does not give on a
// transparent target.
void composite(SDL_Surface* dst, SDL_Surface* src, int dx, int dy) {
  for (int y = 0; y < src->h; ++y) {
    int ty = dy + y;
    if (ty < 0 || ty >= dst->h) continue;
    auto* s = static_cast<const Uint8*>(src->pixels) + y * src->pitch;
    auto* d = static_cast<Uint8*>(dst->pixels) + ty * dst->pitch;
    for (int x = 0; x < src->w; ++x) {
      int tx = dx + x;
      if (tx < 0 || tx >= dst->w) continue;
      const Uint8* sp = s + x * 4;
      Uint8* dp = d + tx * 4;
      float sa = sp[3] / 255.0f, da = dp[3] / 255.0f;
      // Skipping clear pixels also keeps the division below defined, as oa is then at least sa.
      // Half-clear over half-clear gives oa = 0.5 + 0.5 * 0.5 = 0.75, with the two colours
      // weighted 0.5 and 0.25 before the division.
      if (sa <= 0) continue;
      float oa = sa + da * (1 - sa);
      for (int k = 0; k < 3; ++k)
        dp[k] = static_cast<Uint8>(std::lround((sp[k] * sa + dp[k] * da * (1 - sa)) / oa));
      dp[3] = static_cast<Uint8>(std::lround(oa * 255.0f));
    }
  }
}

SDL_Color sdlColor(Color c) {
  // Clamped first, because a channel above 1 would wrap around in the cast to Uint8.
  auto b = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace

// The match is exact, including case, and out keeps its old value on failure.
bool ParseTextAlignment(const std::string& name, TextAlignment& out) {
  for (auto& [n, v] : EnumEntries(static_cast<TextAlignment*>(nullptr))) {
    if (name == n) {
      out = v;
      return true;
    }
  }
  return false;
}

std::uint64_t TextLabel::RasterCount() { return rasterCount(); }

// The label's position is the origin, and x and y name the lower left corner. Size 20 by 5 with
// pivot 0.5, 0.5 gives {-10, -2.5, 20, 5}.
Rect TextLabel::worldBox() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }

// Callers pass a box width of 0 when neither wrapping nor best fit needs it, so resizing such a
// box does not change the key.
void TextLabel::ensure(float pixelsPerBoxUnit, float unitsPerPoint, float boxWidthUnits, float boxHeightUnits) {
  Key k;
  k.text = text;
  std::shared_ptr<Font> f = font ? font : Font::Default();
  k.font = f.get();
  float ppp = pixelsPerBoxUnit * unitsPerPoint;
  k.basePixels = std::clamp(static_cast<int>(std::lround(fontSize * ppp)), 1, 512);
  k.r = color.r;
  k.g = color.g;
  k.b = color.b;
  k.alignment = alignment;
  k.wordWrap = wordWrap;
  k.boxWidth = static_cast<int>(std::lround(std::max(0.0f, boxWidthUnits) * pixelsPerBoxUnit));
  // A requested outline is at least one pixel wide. At 36 base pixels, outlineWidth 0.5 gives 36 *
  // 0.5 * 0.15 = 2.7, rounded to 3.
  k.outline = outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth * k.basePixels * 0.15f))) : 0;
  k.outlineColor = outlineColor;
  k.richText = richText;
  k.points = fontSize;
  // Box height enters the key only here, so without best fit a change of height alone keeps the
  // picture. Sorting the limits lets them be given in either order.
  if (autoSize) {
    k.boxHeight = static_cast<int>(std::lround(std::max(0.0f, boxHeightUnits) * pixelsPerBoxUnit));
    k.minPoints = std::min(fontSizeMin, fontSizeMax);
    k.maxPoints = std::max(fontSizeMin, fontSizeMax);
    k.points = 0;
  }
  if (built_ && k == key_) return;
  // Set only past the early return, since it must describe the raster that is held. A scale change
  // too small to alter the rounded key just stretches the old picture slightly.
  pixelsPerUnit_ = pixelsPerBoxUnit;
  if (autoSize) {
    // Largest size that fits, to half a point; the smallest when nothing does.
    auto fits = [&](float pts) {
      layout(k, pts, ppp);
      // The padding is not part of the text. Empty text has a raster size of 0, which makes these
      // negative, so it fits at the largest size.
      float w = static_cast<float>(rasterW_ - 2 * pad_), h = static_cast<float>(rasterH_ - 2 * pad_);
      return (k.boxWidth <= 0 || w <= static_cast<float>(k.boxWidth) + 0.5f) &&
             (k.boxHeight <= 0 || h <= static_cast<float>(k.boxHeight) + 0.5f);
    };
    float lo = k.minPoints, hi = k.maxPoints;
    if (fits(hi)) {
      lo = hi;
    } else {
      // lo is either a size that fitted or the minimum, and hi is a size that did not fit. From 10
      // to 72 the gap of 62 halves seven times, to about 0.48.
      while (hi - lo > 0.5f) {
        float mid = (lo + hi) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid;
      }
    }
    actualFontSize_ = lo;
    // The last size tried may have been one that failed, so the members must be filled again for
    // the chosen size.
    layout(k, lo, ppp);
  } else {
    actualFontSize_ = fontSize;
    layout(k, fontSize, ppp);
  }
  rasterise(k);
  // The move comes last because layout and rasterise still read k.
  key_ = std::move(k);
  built_ = true;
}

void TextLabel::layout(const Key& key, float basePoints, float pixelsPerPoint) {
  // Best fit calls layout many times for the same text, so the parse is reused. An empty run list
  // forces a parse, which covers the first call.
  if (parsedFrom_ != key.text || parsedRich_ != key.richText || parsed_.runs.empty()) {
    parsed_ = ParseRichText(key.text, key.richText);
    parsedFrom_ = key.text;
    parsedRich_ = key.richText;
  }
  segments_.clear();
  lines_.clear();
  const Font* f = key.font;
  Color base{key.r, key.g, key.b, 1};
  const int basePixels = std::clamp(static_cast<int>(std::lround(basePoints * pixelsPerPoint)), 1, 512);
  TTF_Font* baseFace = f->Face(0, basePixels);
  const int baseSkip = baseFace ? TTF_FontLineSkip(baseFace) : basePixels;

  float x = 0;
  int line = 0;
  // There is one entry per line, beginning with the first, so even empty text has a line.
  std::vector<float> lineWidths{0};
  auto newLine = [&] {
    ++line;
    x = 0;
    lineWidths.push_back(0);
  };
  for (const TextRun& run : parsed_.runs) {
    int style = (run.bold ? 1 : 0) + (run.italic ? 2 : 0);
    // A run with an absolute size ignores basePoints, so best fit does not shrink it; runs with a
    // scale follow the size being tried.
    float points = run.absoluteSize > 0 ? run.absoluteSize : basePoints * run.sizeScale;
    int px = std::clamp(static_cast<int>(std::lround(points * pixelsPerPoint)), 1, 512);
    TTF_Font* primary = f->Face(style, px);
    TTF_Font* primaryOutline = key.outline ? f->Face(style, px, key.outline) : nullptr;
    TTF_Font* fallback = f->fallback ? f->fallback->Face(style, px) : nullptr;
    TTF_Font* fallbackOutline = f->fallback && key.outline ? f->fallback->Face(style, px, key.outline) : nullptr;
    if (!primary) continue;
    Color c = run.hasColor ? run.color : base;

    // Tokens: newline, a run of spaces, or a word; each split where the font changes.
    std::size_t i = 0;
    const std::string& t = run.text;
    while (i < t.size()) {
      if (t[i] == '\n') {
        newLine();
        ++i;
        continue;
      }
      bool space = t[i] == ' ';
      std::vector<Segment> word;
      float wordWidth = 0;
      while (i < t.size() && t[i] != '\n' && (t[i] == ' ') == space) {
        std::size_t start = i;
        char32_t cp = nextCodepoint(t, i);
        // ASCII stays in the primary font without a lookup. A character that both fonts lack also
        // stays there.
        bool useFallback = fallback && cp > 0x7F && !TTF_GlyphIsProvided32(primary, static_cast<Uint32>(cp)) &&
                           TTF_GlyphIsProvided32(fallback, static_cast<Uint32>(cp));
        TTF_Font* face = useFallback ? fallback : primary;
        // A segment is measured and rendered with one face, so a change of font within a word
        // starts another segment. The word still wraps as a whole.
        if (word.empty() || word.back().face != face) {
          Segment s;
          s.face = face;
          s.outlineFace = useFallback ? fallbackOutline : primaryOutline;
          s.color = c;
          s.link = run.link;
          s.ascent = TTF_FontAscent(face);
          word.push_back(std::move(s));
        }
        word.back().text += t.substr(start, i - start);
      }
      for (Segment& s : word) {
        int w = 0, h = 0;
        TTF_SizeUTF8(s.face, s.text.c_str(), &w, &h);
        s.width = static_cast<float>(w);
        wordWidth += s.width;
      }
      if (space) {
        if (x == 0 && line > 0 && key.wordWrap && key.boxWidth > 0) continue;  // no spaces at a wrapped line's start
      } else if (key.wordWrap && key.boxWidth > 0 && x > 0 && x + wordWidth > static_cast<float>(key.boxWidth)) {
        newLine();
      }
      for (Segment& s : word) {
        s.x = x;
        s.line = line;
        x += s.width;
        segments_.push_back(std::move(s));
      }
      // Recording the width only after words keeps trailing spaces out of it, so they do not shift
      // centred or right-aligned lines. Spaces between words count once the next word lands.
      if (!space) lineWidths[static_cast<std::size_t>(line)] = x;
    }
  }

  lines_.resize(lineWidths.size());
  for (std::size_t l = 0; l < lines_.size(); ++l) {
    lines_[l].width = lineWidths[l];
    lines_[l].height = 0;
    lines_[l].ascent = 0;
  }
  for (const Segment& s : segments_) {
    Line& l = lines_[static_cast<std::size_t>(s.line)];
    // The largest face on a line sets its height and its baseline, so mixed sizes need this pass
    // before any line can be positioned.
    l.height = std::max(l.height, static_cast<float>(TTF_FontLineSkip(s.face)));
    l.ascent = std::max(l.ascent, s.ascent);
  }
  float top = 0, contentW = 0;
  for (Line& l : lines_) {
    // A line without segments, such as a blank one between two newlines, takes the height of the
    // base font.
    if (l.height <= 0) {
      l.height = static_cast<float>(baseSkip);
      l.ascent = baseFace ? TTF_FontAscent(baseFace) : basePixels;
    }
    l.top = top;
    top += l.height;
    contentW = std::max(contentW, l.width);
  }
  // Lines are aligned against the widest line, not the box; placement aligns the whole block to
  // the box. This has to wait until contentW is final.
  int h = hAlign(key.alignment);
  for (Segment& s : segments_) {
    const Line& l = lines_[static_cast<std::size_t>(s.line)];
    s.x += h == 0 ? 0 : h == 1 ? (contentW - l.width) / 2 : contentW - l.width;
  }
  // Leaves room for the outline on each side plus one spare pixel.
  pad_ = key.outline + 1;
  rasterW_ = segments_.empty() ? 0 : static_cast<int>(std::ceil(contentW)) + 2 * pad_;
  rasterH_ = segments_.empty() ? 0 : static_cast<int>(std::ceil(top)) + 2 * pad_;
}

void TextLabel::rasterise(const Key& key) {
  // Empty text drops the old picture, and DrawInBox then draws nothing.
  if (rasterW_ <= 0 || rasterH_ <= 0) {
    texture_.reset();
    return;
  }
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, rasterW_, rasterH_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!canvas) return;
  SDL_FillRect(canvas, nullptr, 0);
  // All outlines are painted before any fill, so the outline of one segment cannot cover the
  // letters of its neighbour. Without an outline the loop starts at the second pass.
  for (int pass = key.outline > 0 ? 0 : 1; pass < 2; ++pass) {
    for (const Segment& s : segments_) {
      TTF_Font* face = pass == 0 ? s.outlineFace : s.face;
      if (!face || s.text.find_first_not_of(' ') == std::string::npos) continue;
      // The outline fades with its run, so half-clear text gets a half-clear outline.
      Color c = pass == 0 ? key.outlineColor.WithAlpha(key.outlineColor.a * s.color.a) : s.color;
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(face, s.text.c_str(), sdlColor(c));
      if (!glyphs) continue;
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(glyphs);
      if (!rgba) continue;
      const Line& l = lines_[static_cast<std::size_t>(s.line)];
      // An outlined glyph image is larger by the outline on every side, so it moves up and left by
      // that much to stay centred on its fill.
      int off = pass == 0 ? key.outline : 0;
      // The ascent difference puts all segments of a line on one baseline: with a line ascent of
      // 40, a segment of ascent 25 starts 15 pixels lower.
      composite(canvas, rgba, pad_ + static_cast<int>(std::lround(s.x)) - off,
                pad_ + static_cast<int>(std::lround(l.top)) + (l.ascent - s.ascent) - off);
      SDL_FreeSurface(rgba);
    }
  }
  if (texture_) texture_->Replace(canvas);
  else texture_ = Texture::FromSurface(canvas);
  ++rasterCount();
}

// The pad terms make the text, not its transparent margin, meet the box edge: for left alignment
// raster x = pad lands on box.x. Centred text needs none, as the margins are equal. The negative y
// scale turns the raster's downward rows to the box's upward axis.
Affine2 TextLabel::placement(const Affine2& boxToCurrent, Rect box) const {
  float inv = 1.0f / std::max(pixelsPerUnit_, 1e-6f);
  float w = static_cast<float>(rasterW_) * inv, h = static_cast<float>(rasterH_) * inv, pad = static_cast<float>(pad_) * inv;
  int ha = hAlign(alignment), va = vAlign(alignment);
  float left = ha == 0 ? box.x - pad : ha == 1 ? box.x + box.width / 2 - w / 2 : box.x + box.width - w + pad;
  float top = va == 0 ? box.y + box.height + pad : va == 1 ? box.y + box.height / 2 + h / 2 : box.y + h - pad;
  return boxToCurrent * Affine2{inv, 0, 0, -inv, left, top};
}

void TextLabel::DrawInBox(DrawContext& ctx, const Affine2& boxToCurrent, Rect box, float unitsPerPoint, float alpha) {
  // The root of the determinant is the mean scale of the two axes: scales of 2 and 8 give 4. A
  // collapsed transform gives 0 and draws nothing.
  float det = std::fabs(boxToCurrent.a * boxToCurrent.d - boxToCurrent.b * boxToCurrent.c);
  float pixelsPerBoxUnit = ctx.PixelScale() * std::sqrt(det);
  if (pixelsPerBoxUnit <= 0) return;
  ensure(pixelsPerBoxUnit, unitsPerPoint, wordWrap || autoSize ? box.width : 0, box.height);
  if (!texture_) return;
  Affine2 m = placement(boxToCurrent, box);
  // Stored before the alpha test, so links can still be found on a fully faded label.
  rasterToScreen_ = ctx.toScreen * m;
  drawn_ = true;
  float a = color.a * alpha;
  if (a <= 0) return;
  float w = static_cast<float>(rasterW_), h = static_cast<float>(rasterH_);
  Vec2 c[4] = {m.Apply({0, h}), m.Apply({w, h}), m.Apply({w, 0}), m.Apply({0, 0})};
  // The colour is already in the pixels, so the quad is tinted white and carries only the alpha.
  ctx.Quad(texture_->Native(), c, {0, 0, 1, 1}, {1, 1, 1, a});
}

void TextLabel::Draw(DrawContext& ctx) { DrawInBox(ctx, transform().LocalToWorld(), worldBox(), 0.1f); }

RenderBounds TextLabel::Bounds() const {
  Rect r = worldBox();
  Affine2 m = transform().LocalToWorld();
  // All four corners are needed because the transform may rotate the box.
  Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x + r.width, r.y + r.height}),
               m.Apply({r.x, r.y + r.height})};
  return RenderBounds::FromPoints(c, 4);
}

int TextLabel::LinkIndexAt(Vec3 screenPoint) {
  if (!drawn_) {
    Camera* cam = Camera::Main();
    if (!cam) return -1;
    Affine2 toWorld = transform().LocalToWorld();
    float det = std::fabs(toWorld.a * toWorld.d - toWorld.b * toWorld.c);
    ensure(cam->PixelsPerUnit() * std::sqrt(det), 0.1f, wordWrap || autoSize ? size.x : 0, size.y);
    rasterToScreen_ = cam->WorldToScreenMatrix() * placement(toWorld, worldBox());
  }
  Vec2 p = rasterToScreen_.Inverse().Apply(screenPoint.xy());
  // Segment positions start at the text's corner, inside the padding.
  float u = p.x - static_cast<float>(pad_), v = p.y - static_cast<float>(pad_);
  for (const Segment& s : segments_) {
    if (s.link < 0) continue;
    const Line& l = lines_[static_cast<std::size_t>(s.line)];
    // The whole line height counts as a hit, so small text on a tall line is as easy to reach as
    // its neighbours.
    if (u >= s.x && u <= s.x + s.width && v >= l.top && v <= l.top + l.height) return s.link;
  }
  return -1;
}

std::string TextLabel::LinkAt(Vec3 screenPoint) {
  int i = LinkIndexAt(screenPoint);
  return i >= 0 && i < static_cast<int>(parsed_.links.size()) ? parsed_.links[static_cast<std::size_t>(i)] : std::string();
}

const std::vector<std::string>& TextLabel::LinkIds() {
  // Parses without laying out, so the IDs are available before the first draw.
  if (parsedFrom_ != text || parsedRich_ != richText) {
    parsed_ = ParseRichText(text, richText);
    parsedFrom_ = text;
    parsedRich_ = richText;
  }
  return parsed_.links;
}

Vec2 TextLabel::TextSize() {
  if (!built_) {
    Camera* cam = Camera::Main();
    // Without a main camera, 100 pixels per unit stands in, which affects only rounding and glyph
    // resolution, as the result is divided by the scale again.
    float ppu = cam ? cam->PixelsPerUnit() : 100;
    ensure(ppu, 0.1f, wordWrap || autoSize ? size.x : 0, size.y);
  }
  float inv = 1.0f / std::max(pixelsPerUnit_, 1e-6f);
  // Empty text has a raster size of 0, so removing the padding would go negative without the max.
  return {static_cast<float>(std::max(0, rasterW_ - 2 * pad_)) * inv, static_cast<float>(std::max(0, rasterH_ - 2 * pad_)) * inv};
}

}  // namespace Engine
