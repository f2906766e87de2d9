/*
 * Checks that a camera converts between world units and screen pixels in both directions, and
 * which camera counts as the main one. Each table row sets a screen size, a viewport and a camera,
 * then sends one world point to the screen and the matching pixel back again. The screen size is
 * shared state, so the conversion test sets it to 1280 × 720 when done.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "RenderTestSupport.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

struct CameraCase {
  int screenW, screenH;
  Rect viewport;
  // Half the visible height in world units: 720 pixels over 2 × 5 units give 72 pixels per unit.
  float size;
  // Viewport fractions count from the bottom-left, as pixels do. In the quarter-screen row, 300
  // pixels show 4 units, or 75 per unit, around the centre (600, 450), so one unit to the right
  // lands at x = 675.
  Vec2 cameraAt;
  Vec2 world;
  Vec2 screen;  // expected, pixels from the bottom-left
};

class CameraConversion : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraConversion, WorldAndScreenMapBothWays) {
  PlayHarness play;
  const CameraCase& c = GetParam();
  Screen::SetSizeWithoutWindow(c.screenW, c.screenH);
  Camera* cam = MakeCamera(c.size);
  cam->viewport = c.viewport;
  cam->transform().SetPosition({c.cameraAt.x, c.cameraAt.y, -10});

  Vec3 s = cam->WorldToScreen({c.world.x, c.world.y, 0});
  EXPECT_NEAR(s.x, c.screen.x, 1e-3);
  EXPECT_NEAR(s.y, c.screen.y, 1e-3);
  Vec3 w = cam->ScreenToWorld({c.screen.x, c.screen.y, 0});
  EXPECT_NEAR(w.x, c.world.x, 1e-4);
  EXPECT_NEAR(w.y, c.world.y, 1e-4);
  Ray ray = cam->ScreenPointToRay({c.screen.x, c.screen.y, 0});
  EXPECT_NEAR(ray.origin.x, c.world.x, 1e-4);
  EXPECT_NEAR(ray.origin.y, c.world.y, 1e-4);
  // The ray starts on the camera's own plane, not at the z of the point passed in.
  EXPECT_FLOAT_EQ(ray.origin.z, -10);
  EXPECT_EQ(ray.direction, (Vec3{0, 0, 1}));
  Screen::SetSizeWithoutWindow(1280, 720);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CameraConversion,
    ::testing::Values(
        // 16:9 full screen, 72 px per unit.
        CameraCase{1280, 720, {0, 0, 1, 1}, 5, {0, 0}, {0, 0}, {640, 360}},
        CameraCase{1280, 720, {0, 0, 1, 1}, 5, {0, 0}, {1, -2}, {712, 216}},
        CameraCase{1280, 720, {0, 0, 1, 1}, 5, {3, 1}, {3, 1}, {640, 360}},
        // 2560 × 1080 with bars left and right (x 0.125, width 0.75): 108 px per unit.
        CameraCase{2560, 1080, {0.125f, 0, 0.75f, 1}, 5, {0, 0}, {0, 0}, {1280, 540}},
        CameraCase{2560, 1080, {0.125f, 0, 0.75f, 1}, 5, {0, 0}, {-80.0f / 9.0f, 5}, {320, 1080}},
        // 1024 × 768 with bars above and below (y 0.125, height 0.75): 57.6 px per unit.
        CameraCase{1024, 768, {0, 0.125f, 1, 0.75f}, 5, {0, 0}, {0, 0}, {512, 384}},
        CameraCase{1024, 768, {0, 0.125f, 1, 0.75f}, 5, {0, 0}, {0, -5}, {512, 96}},
        // A small camera in the top-right quarter.
        CameraCase{800, 600, {0.5f, 0.5f, 0.5f, 0.5f}, 2, {10, 10}, {11, 10}, {675, 450}}));

TEST(Camera, MainPrefersTheTaggedCamera) {
  PlayHarness play;
  auto* other = World::Create("Other")->Add<Camera>();
  // With no tagged camera around, the untagged one is used; MakeCamera then adds one with the tag.
  EXPECT_EQ(Camera::Main(), other);
  Camera* main = MakeCamera(5);
  EXPECT_EQ(Camera::Main(), main);
  other->depth = -1;
  ASSERT_EQ(Camera::All().size(), 2u);
  EXPECT_EQ(Camera::All().front(), other);
}

}  // namespace
