/*
 * Renders small scenes into a hidden window and reads pixels back to check sorting, batching,
 * tints, materials, lines and missing pictures. The fixture sets up the sorting layers, the play
 * harness and the window; each test then adds a camera and objects, runs a frame and only after
 * that reads the image or the frame's counters. Sample points are worked out by hand from the
 * scale of 10 pixels per unit. The last test uses a larger window of its own to check how a scaled
 * picture is sampled.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "RenderTestSupport.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scenes.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

SpriteRenderer* MakeSprite(const char* name, Color c, Vec2 at, const char* layer, int order) {
  auto* r = World::Create(name)->Add<SpriteRenderer>();
  r->sprite = SolidSprite(c);
  r->sortingLayerName = layer;
  r->sortingOrder = order;
  r->transform().SetPosition({at.x, at.y, 0});
  return r;
}

class DrawOrder : public ::testing::Test {
 protected:
  void SetUp() override { SortingLayers::Set({"Default", "Layer1", "Layer2"}); }
  // The layer list is global, so it is emptied again and does not carry over into other tests.
  void TearDown() override { SortingLayers::Set({}); }
  PlayHarness play;
  HiddenWindow window{160, 90};  // 10 px per world unit with a half height of 4.5
};

TEST_F(DrawOrder, LayersThenOrderDecideWhoIsOnTop) {
  ASSERT_TRUE(window.ok);
  ASSERT_TRUE(Window::IsSoftware());
  MakeCamera(4.5f);
  // Three overlapping squares at the centre, registered in the opposite of the expected order.
  MakeSprite("Blue", {0, 0, 1}, {0, 0}, "Layer2", 1);
  // Each square is one unit wide. Blue covers x from -0.5 to 0.5, Red 0 to 1 and Green -1 to 0, so
  // all meet at the centre while 0.8 shows Red alone and -0.8 Green alone.
  MakeSprite("Red", {1, 0, 0}, {0.5f, 0}, "Layer2", 0);
  MakeSprite("Green", {0, 1, 0}, {-0.5f, 0}, "Layer1", 50);
  // Same layer and order: the later one draws on top.
  MakeSprite("Old", {1, 1, 0}, {-5, -2}, "Default", 0);
  MakeSprite("New", {1, 0, 1}, {-5.5f, -2}, "Default", 0);

  play.RunFrames(1);
  Image img = FrameRenderer::ReadPixels();
  ASSERT_EQ(img.width, 160);
  // World (0, 0) is pixel (80, 45). Image rows count from the top, so y is subtracted: (-5.2, -2)
  // becomes (28, 65), where the yellow and magenta squares overlap.
  auto at = [&](float wx, float wy) { return PixelAt(img, static_cast<int>(80 + wx * 10), static_cast<int>(45 - wy * 10)); };
  Rgb centre = at(0, 0), left = at(-0.8f, 0), right = at(0.8f, 0), corner = at(-5.2f, -2), bg = at(6, 3);
  EXPECT_EQ(centre.b, 255) << "blue: layer 2, order 1";
  EXPECT_EQ(right.r, 255) << "red: layer 2 above green on layer 1 whatever its order";
  EXPECT_EQ(left.g, 255) << "green shows where nothing above covers it";
  EXPECT_EQ(corner.r, 255);
  EXPECT_EQ(corner.b, 255) << "magenta drawn after yellow";
  EXPECT_EQ(bg.r + bg.g + bg.b, 0);
  EXPECT_EQ(FrameRenderer::LastFrame().quads, 5u);
}

TEST_F(DrawOrder, SpritesOfOneTextureBatchIntoOneCall) {
  ASSERT_TRUE(window.ok);
  MakeCamera(4.5f);
  // Made once and shared, because each SolidSprite call creates a texture of its own and separate
  // textures would not test this batching.
  auto sprite = SolidSprite({1, 1, 1});
  for (int i = 0; i < 50; ++i) {
    auto* r = World::Create("S")->Add<SpriteRenderer>();
    r->sprite = sprite;
    // Three different orders still have to end up in one draw call, as the texture stays the same.
    r->sortingOrder = i % 3;
  }
  play.RunFrames(1);
  EXPECT_EQ(FrameRenderer::LastFrame().quads, 50u);
  EXPECT_EQ(FrameRenderer::LastFrame().drawCalls, 1u);
}

TEST_F(DrawOrder, TintFlipAlphaAndGrayMaterial) {
  ASSERT_TRUE(window.ok);
  MakeCamera(4.5f);
  auto* tinted = MakeSprite("Tinted", {1, 1, 1}, {-4, 0}, "Default", 0);
  tinted->color = {1, 0.5f, 0, 1};
  auto* faded = MakeSprite("Faded", {1, 1, 1}, {0, 0}, "Default", 0);
  faded->color = {1, 1, 1, 0};
  auto* gray = MakeSprite("Gray", {1, 0, 0}, {4, 0}, "Default", 0);
  gray->SetMaterial(std::make_shared<Material>(Shader::Find("Sprites/Gray")));
  gray->OwnMaterial().SetFloat("_Amount", 1);
  auto* half = MakeSprite("Half", {1, 0, 0}, {4, 3}, "Default", 0);
  // Both renderers start from the same material; OwnMaterial then has to give this one a separate
  // copy, or setting 0.5 would change the first sprite too.
  half->SetMaterial(gray->GetMaterial());
  half->OwnMaterial().SetFloat("_Amount", 0.5f);

  play.RunFrames(1);
  Image img = FrameRenderer::ReadPixels();
  Rgb t = PixelAt(img, 40, 45), f = PixelAt(img, 80, 45), g = PixelAt(img, 120, 45), h = PixelAt(img, 120, 15);
  EXPECT_EQ(t.r, 255);
  EXPECT_NEAR(t.g, 128, 1);
  EXPECT_EQ(t.b, 0);
  EXPECT_EQ(f.r + f.g + f.b, 0) << "alpha 0 draws nothing";
  // Red in gray is its luma, 0.299.
  EXPECT_NEAR(g.r, 76, 2);
  EXPECT_NEAR(g.g, 76, 2);
  // Halfway between red 255 and gray 76 is 165; green goes from 0 halfway to 76, which is 38.
  EXPECT_NEAR(h.r, (255 + 76) / 2, 3) << "half gray mixes the twin in at half strength";
  EXPECT_NEAR(h.g, 38, 3);
  EXPECT_EQ(gray->GetMaterial()->GetFloat("_Amount"), 1) << "each renderer's own copy";
  EXPECT_EQ(Shader::Find("Sprites/NoSuchShader"), nullptr);
}

TEST_F(DrawOrder, LineOutlineAndBounds) {
  ASSERT_TRUE(window.ok);
  MakeCamera(4.5f);
  auto* line = World::Create("Outline")->Add<LineRenderer>();
  // The last point repeats the first, which closes the square.
  line->points = {{-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0}, {-2, -2, 0}};
  line->width = 0.4f;
  line->color = {0, 1, 0, 1};
  play.RunFrames(1);
  Image img = FrameRenderer::ReadPixels();
  EXPECT_EQ(PixelAt(img, 80, 25).g, 255) << "top edge at y = 2";
  EXPECT_EQ(PixelAt(img, 60, 45).g, 255) << "left edge at x = -2";
  EXPECT_EQ(PixelAt(img, 60, 25).g, 255) << "corner filled";
  EXPECT_EQ(PixelAt(img, 80, 45).g, 0) << "inside stays empty";
  RenderBounds b = line->Bounds();
  // The points reach 2 units out and half of the 0.4 line width adds 0.2.
  EXPECT_NEAR(b.extents.x, 2.2f, 1e-4);

  auto* s = MakeSprite("S", {1, 1, 1}, {3, 1}, "Default", 0);
  s->transform().SetLocalScale({2, 3, 1});
  RenderBounds sb = s->Bounds();
  EXPECT_NEAR(sb.center.x, 3, 1e-5);
  // The one-unit sprite is scaled to 2 × 3, and extents are half sizes.
  EXPECT_NEAR(sb.extents.x, 1, 1e-5);
  EXPECT_NEAR(sb.extents.y, 1.5f, 1e-5);
}

TEST_F(DrawOrder, MissingPictureWarnsOnceAndDrawsNothing) {
  ASSERT_TRUE(window.ok);
  Scenes::RegisterText("MissingPicture", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographicSize": 4.5, "backgroundColor": [0, 0, 0, 1]}]},
    {"name": "Ghost", "components": [{"type": "SpriteRenderer", "sprite": "Pictures/NoSuchPicture"}]}]})");
  ASSERT_TRUE(play.LoadScene("MissingPicture"));
  // Two frames, so a warning given again on each frame would be counted twice.
  play.RunFrames(2);
  EXPECT_EQ(play.Log().Count("Pictures/NoSuchPicture"), 1u);
  EXPECT_EQ(FrameRenderer::LastFrame().quads, 0u);
  Scenes::Unregister("MissingPicture");
}

}  // namespace

namespace {
// A picture scaled down onto the whole screen: the part below the quad's diagonal must show what
// the picture has there (the software renderer once sampled that half wrongly).
TEST(SoftwareQuads, BothHalvesOfAScaledQuadSampleThePicture) {
  PlayHarness play;
  HiddenWindow window{1280, 720};
  ASSERT_TRUE(window.ok);
  MakeCamera(3.6f);  // 100 px per unit
  Image img;
  img.width = 1920;
  img.height = 1080;
  // Red is the lowest byte, so this colour has red 0x40 and blue 0xff, while the block has red
  // 0xff and blue 0. The two checks at the end can pass only on the block's colour.
  img.pixels.assign(1920 * 1080, 0xffff8040u);  // blue-ish
  for (int y = 110; y < 270; ++y)
    for (int x = 1540; x < 1700; ++x) img.pixels[static_cast<std::size_t>(y) * 1920 + x] = 0xff0000ffu;  // red block
  auto* r = World::Create("Picture")->Add<SpriteRenderer>();
  // 1920 / 150 is 12.8 units, drawn at 100 pixels each, so the picture fills the 1280 pixels
  // exactly at two thirds of its size.
  r->sprite = Sprite::Create(Texture::FromImage(img), {0, 0, 1920, 1080}, {0.5f, 0.5f}, 150);  // 12.8 × 7.2 units
  play.RunFrames(1);
  Image shot = FrameRenderer::ReadPixels();
  // The block's centre (1620, 190) lands at (1080, 127) on screen, just below the diagonal.
  Rgb p = PixelAt(shot, 1080, 127);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.b, 0);
}
}  // namespace
