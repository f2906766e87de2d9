/*
 * Checks that a video picture is fitted into its rectangle with its proportions kept and black
 * bars around it. The parameterised test opens a paused video on a screen-filling element,
 * captures the rendered image and probes pixels, and also counts texture uploads. The fitting
 * arithmetic is tested separately, without a scene.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "RenderTestSupport.h"
#include "VideoFixtures.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/video/VideoDisplay.h"

using namespace Engine;
using Engine::Testing::PixelAt;

namespace {

struct Boxing {
  const char* name;
  int width, height;  // of the screen
  // The first probe lies on a bar, the second in the red half and the third in the blue half.
  struct Probe {
    int x, y;
    int r, g, b;
  } probes[3];
};

class VideoDisplayBoxing : public testing::TestWithParam<Boxing> {};

}  // namespace

// pictures.mp4 is 4:3, left half red, right half blue.
TEST_P(VideoDisplayBoxing, FitsThePictureAndFillsTheRestBlack) {
  const Boxing& b = GetParam();
  Testing::PlayHarness h;
  Testing::HiddenWindow window(b.width, b.height);
  ASSERT_TRUE(window.ok);
  SceneObject* canvas = World::Create("Canvas");
  // With the reference equal to the screen size the canvas scale is 1, so the probes can be given
  // in plain pixels.
  canvas->Add<Canvas>()->referenceResolution = {static_cast<float>(b.width), static_cast<float>(b.height)};
  SceneObject* screen = World::Create("Screen", canvas);
  auto* rect = screen->Add<UiRect>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  auto* player = screen->Add<VideoPlayback>();
  auto* display = screen->Add<VideoDisplay>();
  // The last argument keeps the video paused, so the first picture stays up for the whole test.
  player->Open(VideoFixtures::Get("pictures.mp4").string(), VideoPathKind::Absolute, false);
  h.RunFrames(2);
  ASSERT_NE(player->CurrentFrame(), nullptr);
  Image img = FrameRenderer::Capture();
  ASSERT_FALSE(img.Empty());
  for (const auto& p : b.probes) {
    auto px = PixelAt(img, p.x, p.y);
    // The wide tolerance allows for colour loss in the compressed video.
    EXPECT_NEAR(px.r, p.r, 30) << "at " << p.x << "," << p.y;
    EXPECT_NEAR(px.g, p.g, 30) << "at " << p.x << "," << p.y;
    EXPECT_NEAR(px.b, p.b, 30) << "at " << p.x << "," << p.y;
  }
  EXPECT_EQ(display->Uploads(), 1u);
  h.RunFrames(3);  // paused: the same picture is not uploaded again
  FrameRenderer::Capture();
  EXPECT_EQ(display->Uploads(), 1u);

  display->color = Color::Black();  // the player's "nothing loaded" look
  player->Close();
  img = FrameRenderer::Capture();
  // 20 px left of the middle was red while the video was open, so a leftover picture would show up
  // here.
  auto mid = PixelAt(img, b.width / 2 - 20, b.height / 2);
  EXPECT_LT(mid.r + mid.g + mid.b, 10);
}

// The 4:3 picture is 320 × 240 in both cases. On the wide screen it covers x 160 to 480, with red
// and blue meeting at 320. On the tall one it covers y 120 to 360, with the colours meeting at x
// 160.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoDisplayBoxing,
    testing::Values(
        // Wide screen: 320 px of picture in the middle, bars left and right.
        Boxing{"pillarbox", 640, 240, {{80, 120, 0, 0, 0}, {200, 120, 255, 0, 0}, {440, 120, 0, 0, 255}}},
        // Tall screen: 240 px of picture in the middle, bars above and below.
        Boxing{"letterbox", 320, 480, {{80, 60, 0, 0, 0}, {80, 240, 255, 0, 0}, {240, 240, 0, 0, 255}}}),
    [](const testing::TestParamInfo<Boxing>& i) { return std::string(i.param.name); });

// The wide area limits the height: 1080 · 4/3 = 1440, leaving (1920 − 1440) / 2 = 240 on each
// side. The square limits the width: 1000 · 9/16 = 562.5, leaving 218.75 above and below.
TEST(VideoDisplay, FitPictureKeepsTheAspectRatio) {
  Rect r = VideoDisplay::FitPicture({0, 0, 1920, 1080}, 4.0 / 3.0);
  EXPECT_FLOAT_EQ(r.width, 1440);
  EXPECT_FLOAT_EQ(r.x, 240);
  r = VideoDisplay::FitPicture({0, 0, 1000, 1000}, 16.0 / 9.0);
  EXPECT_FLOAT_EQ(r.height, 562.5f);
  EXPECT_FLOAT_EQ(r.y, 218.75f);
}
