/*
 * Checks how marked-up text becomes styled runs, and how labels measure, wrap, draw and answer for
 * links. The parsing tests need no window: they turn runs into short strings and compare these
 * with a table. The label tests share a fixture with a harness, a hidden window and a camera, in
 * that order, and judge the drawing by counting bright pixels in parts of the frame. World units
 * turn into pixels at 20 to 1 around the centre (160, 90), and the sampled areas follow from that.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "RenderTestSupport.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/text/TextLabel.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

struct RunCase {
  const char* source;
  const char* plain;
  std::vector<std::string> expect;  // per run: text|flags (b, i, c for colour, s for size, l<n> for link)
};

// The flags are added in a fixed order, so one style has one spelling: bold italic "c" gives
// "c|bi" and never "c|ib". Both an absolute size and a scale other than 1 show as "s", and a link
// shows its index, with negative meaning none.
std::string Describe(const TextRun& r) {
  std::string f = r.text + "|";
  if (r.bold) f += "b";
  if (r.italic) f += "i";
  if (r.hasColor) f += "c";
  if (r.absoluteSize > 0 || r.sizeScale != 1) f += "s";
  if (r.link >= 0) f += "l" + std::to_string(r.link);
  return f;
}

class RichTextRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(RichTextRuns, SplitIntoStyledRuns) {
  const RunCase& c = GetParam();
  RichText t = ParseRichText(c.source);
  std::vector<std::string> got;
  for (auto& r : t.runs) got.push_back(Describe(r));
  // Comparing the whole list also checks where the runs are cut: neighbours of equal style must
  // have been joined, as in "a</b>b<", which yields the one run "ab<".
  EXPECT_EQ(got, c.expect);
  EXPECT_EQ(t.PlainText(), c.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RichTextRuns,
    ::testing::Values(
        RunCase{"plain", "plain", {"plain|"}},
        RunCase{"a<b>b<i>c</i></b>d", "abcd", {"a|", "b|b", "c|bi", "d|"}},
        RunCase{"<color=#FF0000>red</color> <color=blue>x</color>", "red x", {"red|c", " |", "x|c"}},
        RunCase{"<size=20>big</size><size=50%>small</size>", "bigsmall", {"big|s", "small|s"}},
        RunCase{"<link=\"SUPPORT_LINK_ID\">help</link> me", "help me", {"help|l0", " me|"}},
        // Unknown or malformed tags stay as they are written; stray closings are dropped.
        RunCase{"<u>x</u> <color=nope>y", "<u>x</u> <color=nope>y", {"<u>x</u> <color=nope>y|"}},
        RunCase{"a</b>b<", "ab<", {"ab<|"}},
        RunCase{"one<br>two", "one\ntwo", {"one\ntwo|"}},
        // Every line-break convention breaks the line; no control character is left to draw a box.
        RunCase{"rezoluție?\r\nDa", "rezoluție?\nDa", {"rezoluție?\nDa|"}},
        RunCase{"a\rb\n\nc", "a\nb\n\nc", {"a\nb\n\nc|"}},
        RunCase{"a\tb\x01\x1b\x7f\u0085c", "a bc", {"a bc|"}},
        RunCase{"<b>x\r\n</b>y", "x\ny", {"x\n|b", "y|"}}));

TEST(RichText, ColourValuesAndLinkIds) {
  RichText t = ParseRichText("<color=#00FF0080>g</color><link=\"A\">x</link><link=B>y</link>");
  ASSERT_EQ(t.runs.size(), 3u);
  // The fourth pair of hex digits is alpha: 80 is 128, so 128 / 255.
  EXPECT_EQ(t.runs[0].color, (Color{0, 1, 0, 128.0f / 255.0f}));
  // Link ids are taken with or without quotes, and a run's link index is the position in this
  // list.
  EXPECT_EQ(t.links, (std::vector<std::string>{"A", "B"}));
  // With the second argument false, tags are kept as plain text. Line breaks are still brought to
  // "\n", as the next check shows.
  EXPECT_EQ(ParseRichText("<b>x</b>", false).PlainText(), "<b>x</b>");
  EXPECT_EQ(ParseRichText("<b>x</b>\r\n", false).PlainText(), "<b>x</b>\n");
}

TEST(TextAlignmentNames, ParseOnlyOptionNames) {
  TextAlignment a;
  ASSERT_TRUE(ParseTextAlignment("Center", a));
  EXPECT_EQ(a, TextAlignment::Center);
  ASSERT_TRUE(ParseTextAlignment("BottomRight", a));
  EXPECT_EQ(a, TextAlignment::BottomRight);
  // Names must match exactly, in spelling and in case.
  EXPECT_FALSE(ParseTextAlignment("Centre", a));
  EXPECT_FALSE(ParseTextAlignment("center", a));
}

class Labels : public ::testing::Test {
 protected:
  PlayHarness play;
  HiddenWindow window{320, 180};  // 20 px per world unit with a half height of 4.5
  // The camera is made by a member initializer, so it exists before a test body runs, and after
  // the harness and the window declared above it.
  Camera* cam = MakeCamera(4.5f);

  // A box of {0, 0} sets no width to wrap at, which the tests use for text on a single line.
  TextLabel* Label(const std::string& text, Vec2 box, TextAlignment align = TextAlignment::TopLeft) {
    auto* l = World::Create("Label")->Add<TextLabel>();
    l->text = text;
    l->size = box;
    l->fontSize = 10;  // one world unit
    l->alignment = align;
    return l;
  }
  // Counts pixels with red above 128 in rows y0 to y1 and columns x0 to x1, the upper ends left
  // out; a negative x1 stands for the image's full width. Blue areas have no red, so they do not
  // count as ink.
  int InkInRows(const Image& img, int y0, int y1, int x0 = 0, int x1 = -1) {
    int n = 0;
    if (x1 < 0) x1 = img.width;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (Image::R(img.At(x, y)) > 128) ++n;
    return n;
  }
};

TEST_F(Labels, LinkUnderAScreenPoint) {
  ASSERT_TRUE(window.ok);
  // The box is 14 units wide around the origin, so the text begins at x = -7. The points tested
  // lie half a unit inside its two ends: -6.5 for the first word and -7 + size.x - 0.5 for the
  // last.
  auto* l = Label("<link=\"A\">Alpha</link>    <link=\"B\">Beta</link>", {14, 2}, TextAlignment::Left);
  l->transform().SetPosition({0, 0, 0});
  // Before any frame the lookup goes through the main camera.
  Vec3 leftWord = cam->WorldToScreen({-6.5f, 0, 0});
  EXPECT_EQ(l->LinkAt(leftWord), "A");
  play.RunFrames(1);
  EXPECT_EQ(l->LinkAt(leftWord), "A");
  Vec2 size = l->TextSize();
  Vec3 rightWord = cam->WorldToScreen({-7 + size.x - 0.5f, 0, 0});
  EXPECT_EQ(l->LinkAt(rightWord), "B");
  EXPECT_EQ(l->LinkAt(cam->WorldToScreen({-7 + size.x / 2, 0, 0})), "") << "the spaces between are no link";
  EXPECT_EQ(l->LinkAt(cam->WorldToScreen({-6.5f, 2, 0})), "") << "above the line";
  EXPECT_EQ(l->LinkIndexAt(rightWord), 1);
}

TEST_F(Labels, RomanianLettersAndFallbackGlyphsDraw) {
  ASSERT_TRUE(window.ok);
  auto font = Font::Default();
  for (char32_t cp : {U'ă', U'â', U'î', U'ș', U'ț', U'Ă', U'Ș', U'Ț'}) EXPECT_TRUE(font->HasGlyph(0, cp)) << int(cp);
  ASSERT_TRUE(font->fallback);
  // The check mark has to be missing from the main font; otherwise drawing it would say nothing
  // about the fallback.
  EXPECT_FALSE(font->HasGlyph(0, U'✓'));
  EXPECT_TRUE(font->fallback->HasGlyph(0, U'✓'));

  auto* ro = Label("ășț", {0, 0}, TextAlignment::Center);
  ro->transform().SetPosition({-4, 0, 0});
  auto* check = Label("✓", {0, 0}, TextAlignment::Center);
  check->transform().SetPosition({4, 0, 0});
  play.RunFrames(1);
  Image img = FrameRenderer::ReadPixels();
  // The labels stand at x = -4 and 4, which is column 80 and column 240 on row 90. The two areas
  // lie around these points and do not overlap, so neither label's ink counts for the other.
  EXPECT_GT(InkInRows(img, 70, 110, 60, 140), 40);
  EXPECT_GT(InkInRows(img, 70, 110, 200, 280), 20) << "the check mark comes from the fallback font";
  EXPECT_GT(check->TextSize().x, 0.3f);
}

TEST_F(Labels, WrapsInsideTheBoxAndAligns) {
  ASSERT_TRUE(window.ok);
  auto* l = Label("one two three four", {6, 4}, TextAlignment::Top);
  auto* single = Label("one two three four", {0, 0}, TextAlignment::Top);
  EXPECT_GT(l->TextSize().y, single->TextSize().y * 1.5f) << "four words in a 6-unit box take more than one line";
  EXPECT_LE(l->TextSize().x, 6.0f);
  // The unwrapped label lies over the same spot and is needed only for its measurements. Left
  // enabled, its ink would mix with that of the label under test.
  single->SetEnabled(false);
  play.RunFrames(1);
  Image img = FrameRenderer::ReadPixels();
  // Top alignment: ink starts at the box's top edge (y = 2 → row 50) and nothing above it.
  EXPECT_EQ(InkInRows(img, 0, 48), 0);
  EXPECT_GT(InkInRows(img, 50, 75), 0);
}

TEST_F(Labels, RedrawsOnlyWhenTextOrStyleChanges) {
  ASSERT_TRUE(window.ok);
  auto* l = Label("Bună ziua", {10, 2});
  l->outlineWidth = 0.3f;
  play.RunFrames(1);
  // RasterCount is shared by all labels, so the test compares with a base taken after the first
  // frame has drawn the text once.
  auto base = TextLabel::RasterCount();
  play.RunFrames(5);
  l->color = l->color.WithAlpha(0.5f);  // a fade
  l->transform().SetPosition({1, 1, 0});
  play.RunFrames(3);
  EXPECT_EQ(TextLabel::RasterCount(), base);
  l->text = "La revedere";
  play.RunFrames(2);
  EXPECT_EQ(TextLabel::RasterCount(), base + 1);
  // Alpha stays at 0.5 as before; only the colour itself changes. That costs a new raster where
  // the fade above did not.
  l->color = {1, 0, 0, 0.5f};
  play.RunFrames(1);
  EXPECT_EQ(TextLabel::RasterCount(), base + 2);
}

}  // namespace

namespace {
TEST_F(Labels, BigTextAndPicturesLargerThanTheScreenDraw) {
  ASSERT_TRUE(window.ok);
  auto* big = World::Create("Big")->Add<SpriteRenderer>();
  big->sprite = SolidSprite({0, 0, 1}, 400, 10);  // 40 units: far past every edge
  big->transform().SetPosition({3, -2, 0});
  auto* l = Label("Joacă", {20, 5}, TextAlignment::Center);
  l->fontSize = 60;
  // The picture covers the whole view, so the label needs the higher order to be drawn over it.
  l->sortingOrder = 1;
  play.RunFrames(2);
  Image img = FrameRenderer::ReadPixels();
  EXPECT_EQ(PixelAt(img, 2, 2).b, 255);
  EXPECT_GT(InkInRows(img, 0, 180), 100);
}
}  // namespace

namespace {
TEST_F(Labels, BestFitPicksTheLargestSizeThatFits) {
  ASSERT_TRUE(window.ok);
  auto* l = Label("Vă rugăm să așteptați!", {4, 1});
  // Without wrapping, the sentence must fit the box's width on one line, which pushes the size
  // well below the maximum of 40.
  l->wordWrap = false;
  l->autoSize = true;
  l->fontSizeMin = 2;
  l->fontSizeMax = 40;
  Vec2 s = l->TextSize();
  EXPECT_LT(l->ActualFontSize(), 40);
  EXPECT_GT(l->ActualFontSize(), 2);
  // The extra 0.05 allows for a slight overshoot of the 4 × 1 box.
  EXPECT_LE(s.x, 4.05f);
  EXPECT_LE(s.y, 1.05f);
  auto* shortText = Label("Da", {4, 1});
  shortText->autoSize = true;
  shortText->fontSizeMin = 2;
  shortText->fontSizeMax = 6;
  // The text is measured before its chosen size is read, as with the first label; the measurement
  // itself is not needed.
  shortText->TextSize();
  EXPECT_EQ(shortText->ActualFontSize(), 6) << "room to spare: the largest size";
  EXPECT_EQ(Label("x", {1, 1})->ActualFontSize(), 10) << "without best fit the size is fontSize";
}
}  // namespace
