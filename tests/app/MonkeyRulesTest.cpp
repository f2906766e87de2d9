#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PlayHarness.h"
#include "app/MonkeyRules.h"
#include "engine/app/Monkey.h"
#include "engine/app/Platform.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scenes.h"

using namespace Engine;

namespace {

// Screen 1280 × 720, orthographic size 5: 72 px a unit, the world's origin at (640, 360).
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": "MOUSE_EVENT_PROCCESSOR", "components": [{"type": "MouseEventProccessor"}]},
  {"name": "Ball", "position": [-4, 0, 0],
   "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider", "size": [2, 2]}, {"type": "MouseEventSystem"}]},
  {"name": "Rock", "position": [0, -3, 0], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider", "size": [2, 2]}]},
  {"name": "Close", "position": [4, 3, 0],
   "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider", "size": [2, 2]}, {"type": "MouseEventSystem"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "renderMode": "ScreenOverlay"}], "children": [
    {"name": "Play", "components": [{"type": "UiRect", "anchoredPosition": [0, 200], "sizeDelta": [200, 150]},
                                    {"type": "UiImage"}, {"type": "UiButton"}]},
    {"name": "Covered", "components": [{"type": "UiRect", "anchoredPosition": [0, -200], "sizeDelta": [200, 150]},
                                       {"type": "UiImage"}, {"type": "UiButton"}]},
    {"name": "Sheet", "components": [{"type": "UiRect", "anchoredPosition": [0, -200], "sizeDelta": [400, 300]},
                                     {"type": "UiImage"}]}]}]})";

bool near(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) < 2 && std::abs(a.y - b.y) < 2; }

// The random player aims where a tap does something: a pointer-event object on top, a button
// that nothing covers; the way out is rarer than play.
TEST(MonkeyRules, AimAtWhatATapThereReachesAndRarelyAtTheWayOut) {
  Testing::PlayHarness h;
  Scenes::RegisterText("MonkeyTargets", kScene);
  ASSERT_TRUE(h.LoadScene("MonkeyTargets"));
  h.RunFrames(2);
  InstallMonkeyRules(false);
  std::vector<Monkey::Target> targets;
  Monkey::Targets(targets);
  // What the rules set for a run, as the process had it.
  Monkey::SetTargets(nullptr);
  Monkey::SetRefuse(nullptr);
  Monkey::SetExpectedErrors(nullptr);
  Monkey::SetPanels(nullptr);
  Platform::SetURLOpener(nullptr);
  Platform::SetQuitter(nullptr);
  Scenes::Unregister("MonkeyTargets");

  // Canvas units are 2/3 px: the buttons sit 200 units (133 px) above and below the centre.
  struct Expected {
    const char* what;
    Vec2 at;
    float weight;  // 0: not aimed at
  };
  const Expected cases[] = {{"the ball, which takes taps", {640 - 4 * 72, 360}, 1},
                            {"the rock, which takes none", {640, 360 - 3 * 72}, 0},
                            {"the way out, rarely", {640 + 4 * 72, 360 + 3 * 72}, 0.15f},
                            {"the button in the open", {640, 360 + 133.3f}, 1},
                            {"the button under the sheet", {640, 360 - 133.3f}, 0}};
  for (const Expected& e : cases) {
    auto it = std::find_if(targets.begin(), targets.end(), [&](const Monkey::Target& t) { return near(t.point, e.at); });
    if (e.weight == 0) {
      EXPECT_EQ(it, targets.end()) << e.what;
    } else {
      ASSERT_NE(it, targets.end()) << e.what;
      EXPECT_NEAR(it->weight, e.weight, 0.02) << e.what;
    }
  }
  EXPECT_EQ(targets.size(), 3u);
}

}  // namespace
