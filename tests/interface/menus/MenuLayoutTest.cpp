/*
 * Loads the content's home screen at several screen shapes and checks its layout in pixels.
 * Colliders supply the buttons and text labels the captions; both become Box values, so the same
 * geometry helpers can compare them. World objects are projected through the main camera, while
 * canvas elements are asked for their screen rectangle. The screen size has to be set before the
 * scene is loaded and measured.
 */
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "MenuScenes.h"
#include "interface/profiles/ChildProfiles.h"
#include "app/ProductConfig.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scenes.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Canvas.h"
#include "engine/io/Paths.h"

using namespace Engine;

namespace KivTest {
namespace {

// One measured button or label. For a round one, r.width is the diameter and the centre of r is
// the circle's centre.
struct Box {
  std::string name;
  Rect r;               // screen pixels
  bool round = false;  // a circle inscribed in r
};
Vec2 centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
// Shapes that merely touch do not overlap, as all comparisons are strict. Two circles are compared
// by squared centre distance: widths 100 and 60 give a reach of 80, so centres 79 apart overlap
// and centres 80 apart do not.
bool overlap(const Box& a, const Box& b) {
  if (a.round && b.round) {
    const Vec2 d = centre(a.r) - centre(b.r);
    const float reach = (a.r.width + b.r.width) / 2;
    return d.x * d.x + d.y * d.y < reach * reach;
  }
  if (a.round || b.round) {
    const Box& c = a.round ? a : b;
    const Rect& r = a.round ? b.r : a.r;
    const Vec2 p = centre(c.r);
    // Clamping the centre to the rectangle gives the rectangle's nearest point. With centre x 100,
    // radius 50 and a rectangle from x 140 at the same height, that point is 40 away, so they
    // overlap; from x 150 they only touch.
    const float nx = std::clamp(p.x, r.x, r.x + r.width), ny = std::clamp(p.y, r.y, r.y + r.height);
    const float rad = c.r.width / 2;
    return (p.x - nx) * (p.x - nx) + (p.y - ny) * (p.y - ny) < rad * rad;
  }
  return a.r.x < b.r.x + b.r.width && b.r.x < a.r.x + a.r.width && a.r.y < b.r.y + b.r.height &&
         b.r.y < a.r.y + a.r.height;
}
bool inside(const Rect& r, float w, float h, float margin) {
  return r.x >= margin * w && r.y >= margin * h && r.x + r.width <= w * (1 - margin) && r.y + r.height <= h * (1 - margin);
}
std::string describe(const Rect& r) {
  std::ostringstream s;
  s << "[" << r.x << ", " << r.y << " " << r.width << "x" << r.height << "]";
  return s.str();
}
// Takes the smaller coordinate and the absolute difference, so the result has a positive size even
// if the projection turns an axis round.
Rect screenRect(const Camera& cam, Vec2 min, Vec2 max) {
  Vec3 a = cam.WorldToScreen({min.x, min.y, 0}), b = cam.WorldToScreen({max.x, max.y, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

struct Aspect {
  const char* name;
  int width, height;
};
class MenuLayout : public MenuTest, public ::testing::WithParamInterface<Aspect> {
 protected:
  // The test points the assets at the content folder, and that must not carry over into the next
  // test.
  void TearDown() override {
    MenuTest::TearDown();
    Paths::ClearOverrides();
  }
};

// The home screen at the common screen shapes: every button stays on the screen, clear of its
// edges, and no label leaves the screen or lies over a button.
TEST_P(MenuLayout, LabelsAndButtonsFitTheScreen) {
  if (!std::filesystem::exists(std::filesystem::path(KIV_ASSETS_DIR) / "scenes" / "Interface.scene.json"))
    GTEST_SKIP() << "content not built";
  const Aspect a = GetParam();
  Paths::OverrideAssets(KIV_ASSETS_DIR);
  // The fixture registered its own text under this name; it has to go for the content's scene to
  // load.
  Scenes::Unregister("Interface");
  Screen::SetSizeWithoutWindow(a.width, a.height);
  // Four children: their buttons show along the bottom too.
  for (const char* animal : {"Dog", "Fox", "Bear"}) KivUtils::Interface::ChildProfiles::Instance().Add("", animal);
  ASSERT_TRUE(h.LoadScene("Interface"));
  h.RunSeconds(1);
  // The version label in the corner the product configuration gives it, as the menu shows it.
  auto* config = World::Create("Config")->Add<ProductConfig>();
  config->versionDisplayAlignment = VersionDisplayAlignment::BottomRight;
  VersionDisplayUtility::ShowAppVersion();
  h.RunFrames(2);
  Camera* cam = Camera::Main();
  ASSERT_NE(cam, nullptr);
  const float w = static_cast<float>(a.width), hgt = static_cast<float>(a.height);

  std::vector<Box> buttons, labels;
  for (Collider* c : World::FindComponents<Collider>()) {
    if (!c->IsActiveAndEnabled()) continue;
    Rect b = c->Bounds();
    // Bounds gives a rectangle for a circle too, so the collider's type is noted to compare its
    // real outline instead of the corners.
    buttons.push_back({c->Object().Name(), screenRect(*cam, {b.x, b.y}, {b.x + b.width, b.y + b.height}),
                       dynamic_cast<CircleCollider*>(c) != nullptr});
  }
  for (TextLabel* t : World::FindComponents<TextLabel>()) {
    if (!t->IsActiveAndEnabled() || t->text.empty()) continue;
    if (Canvas* canvas = Canvas::Of(t->Object())) {
      if (canvas->Object().Name() != "VersionCanvas") continue;  // panels are closed: their labels are not shown
      labels.push_back({t->Object().Name(), canvas->ElementScreenRect(t->Object())});
    } else {
      const Vec2 size = t->TextSize();
      // The object's position is taken as the middle of the text, with half the size on either
      // side.
      const Vec3 p = t->Object().transform.Position();
      labels.push_back({t->Object().Name(), screenRect(*cam, {p.x - size.x / 2, p.y - size.y / 2}, {p.x + size.x / 2, p.y + size.y / 2})});
    }
  }
  // Lower bounds, so that the loops below cannot pass merely because the scene came up empty.
  ASSERT_GE(buttons.size(), 16u);
  ASSERT_GE(labels.size(), 2u) << "the title and the version label";
  // Buttons must keep 4% of the screen clear at each edge; labels may reach right up to it.
  for (const Box& b : buttons) EXPECT_TRUE(inside(b.r, w, hgt, 0.04f)) << a.name << ": button " << b.name << " " << describe(b.r);
  for (const Box& l : labels) {
    EXPECT_TRUE(inside(l.r, w, hgt, 0)) << a.name << ": label " << l.name << " " << describe(l.r);
    for (const Box& b : buttons)
      EXPECT_FALSE(overlap(l, b)) << a.name << ": label " << l.name << " " << describe(l.r) << " over " << b.name << " " << describe(b.r);
  }
  // Starting j at i + 1 compares each pair once and no button with itself.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    for (std::size_t j = i + 1; j < buttons.size(); ++j)
      EXPECT_FALSE(overlap(buttons[i], buttons[j])) << a.name << ": " << buttons[i].name << " " << describe(buttons[i].r) << " and " << buttons[j].name << " " << describe(buttons[j].r);
}

// The shape's name ends up in the test name, where GoogleTest accepts only letters, digits and
// underscores, and no duplicates.
INSTANTIATE_TEST_SUITE_P(Screens, MenuLayout,
                         ::testing::Values(Aspect{"Wide16x9", 1280, 720}, Aspect{"Tablet4x3", 1024, 768},
                                           Aspect{"Phone19x9", 1560, 720}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace KivTest
