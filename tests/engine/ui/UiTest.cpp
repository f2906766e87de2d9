/*
 * Drives UI canvases with injected pointer, key and focus input, then checks layout, hit testing,
 * control state and rendered pixels. UiScene loads a JSON menu into a hidden 1280 × 720 window,
 * while Controls builds elements in code on a 1920 × 1080 screen without a window, where a canvas
 * unit is one pixel. PointerDown, PointerMove and PointerUp are each followed by RunFrames before
 * their effect is checked, whereas the results of Tap and TapObject are read straight away. Two
 * further tests play a shipped demo scene and run tweens on UI components.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "RenderTestSupport.h"
#include <filesystem>

#include "engine/input/Input.h"
#include "engine/io/Files.h"
#include "engine/scene/Loop.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "engine/text/TextLabel.h"
#include "engine/tween/TweenComponents.h"
#include "engine/ui/UiImage.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// A 1280 × 720 screen with a 1920 × 1080 reference canvas: 2/3 px per canvas unit.
const char* kMenu = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": [0, 0, 0, 1]}]},
  {"name": "Animal", "position": [0, 0, 0],
   "components": [{"type": "SpriteRenderer", "sortingOrder": 100}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "renderMode": "ScreenOverlay"}],
   "children": [
     {"name": "Play", "components": [
        {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 150]},
        {"type": "UiImage", "color": [0, 0, 1, 1]},
        {"type": "UiButton"}],
      "children": [
        {"name": "Label", "components": [
           {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "TextLabel", "text": "Joacă", "fontSize": 60, "alignment": "Center", "raycastTarget": false}]}]},
     {"name": "Corner", "components": [
        {"type": "UiRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-30, 30],
         "sizeDelta": [120, 90]},
        {"type": "UiImage", "color": [1, 1, 0, 1], "raycastTarget": false}]}]}]})";

class UiScene : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body but still run TearDown. The text has to be
  // registered before LoadScene can find it by name, and the sprite is assigned after loading
  // because the JSON gives the Animal's renderer none.
  void SetUp() override {
    ASSERT_TRUE(window.ok);
    Scenes::RegisterText("Menu", kMenu);
    ASSERT_TRUE(play.LoadScene("Menu"));
    World::Find("Animal")->Get<SpriteRenderer>()->sprite = SolidSprite({1, 0, 0}, 720, 100);  // 7.2 units
    play.RunFrames(1);
  }
  void TearDown() override { Scenes::Unregister("Menu"); }
  PlayHarness play;
  // Declared after play, so the window is created second and destroyed first.
  HiddenWindow window{1280, 720};
};

// The scale is 1280 / 1920 = 2/3, so the 300 × 150 button covers 200 × 100 px and, centred on x
// 640, starts at 540. The corner's margin of 30 units becomes 20 px. Screen rectangles count y
// from the bottom, which is why the corner's y is also 20.
TEST_F(UiScene, CanvasScalesFromTheReferenceResolution) {
  Canvas* canvas = World::Find("Canvas")->Get<Canvas>();
  EXPECT_NEAR(canvas->ScaleFactor(), 2.0f / 3.0f, 1e-5);
  EXPECT_NEAR(canvas->Size().x, 1920, 1e-2);
  Rect play_ = canvas->ElementScreenRect(*World::Find("Canvas/Play"));
  EXPECT_NEAR(play_.x, 640 - 100, 1e-3);
  EXPECT_NEAR(play_.width, 200, 1e-3);
  EXPECT_NEAR(play_.height, 100, 1e-3);
  Rect corner = canvas->ElementScreenRect(*World::Find("Canvas/Corner"));
  EXPECT_NEAR(corner.x + corner.width, 1280 - 20, 1e-3) << "pinned to the bottom-right with a 30-unit margin";
  EXPECT_NEAR(corner.y, 20, 1e-3);
  // Size() is in canvas units, so the label reports its parent's 300 and not the 200 px seen on
  // screen. With anchors at 0 and 1, a sizeDelta of 0 adds nothing to the parent's width.
  EXPECT_NEAR(World::Find("Canvas/Play/Label")->Get<UiRect>()->Size().x, 300, 1e-3) << "stretched to its parent";
}

TEST_F(UiScene, ScriptedTapPressesTheButton) {
  int clicks = 0;
  World::Find("Canvas/Play")->Get<UiButton>()->onClick.Subscribe([&] { ++clicks; });
  // tapN gives fractions of the screen: 0.5 lands at x 640 inside the button's 540 to 740, and
  // 0.05 lands at x 64, well to its left.
  ASSERT_TRUE(play.RunScript(R"({"events": [{"at": 0.1, "tapN": [0.5, 0.5]}, {"at": 0.3, "tapN": [0.05, 0.5]}]})"));
  EXPECT_EQ(clicks, 1) << "the second tap is beside the button";
  ASSERT_TRUE(play.TapObject("Canvas/Play"));
  EXPECT_EQ(clicks, 2);
  // Pressed on the button, released beside it: no click.
  play.PointerDown({640, 360});
  // The frame between press and release lets the button become the pressed element. The click is
  // decided only at the release, so letting go at (10, 10) leaves the count at 2.
  play.RunFrames(1);
  EXPECT_EQ(Ui::PressedElement(), World::Find("Canvas/Play"));
  play.PointerUp({10, 10});
  play.RunFrames(1);
  EXPECT_EQ(clicks, 2);
  World::Find("Canvas/Play")->Get<UiButton>()->interactable = false;
  play.TapObject("Canvas/Play");
  EXPECT_EQ(clicks, 2) << "not interactable";
}

TEST_F(UiScene, UiOverASpriteBlocksTheRay) {
  // The button ends at x 740, so x 790 is 50 px past it but still over the sprite behind.
  Vec2 overButton{640, 360}, besideButton{640 + 150, 360};
  EXPECT_EQ(Ui::ElementAt(overButton), World::Find("Canvas/Play")) << "the label does not catch rays, its button does";
  // A UI element that catches rays hides the world behind it, so the list is empty here although
  // the sprite lies under the button too.
  EXPECT_TRUE(Ui::WorldRenderersAt(overButton).empty());
  auto world = Ui::WorldRenderersAt(besideButton);
  ASSERT_EQ(world.size(), 1u);
  EXPECT_EQ(&world[0]->Object(), World::Find("Animal"));
  // The corner image covers x 1180 to 1260 and y 20 to 80, so this point is on it. With
  // raycastTarget false it is passed over, and nothing else in the UI lies there.
  EXPECT_EQ(Ui::ElementAt({1250, 30}), nullptr) << "an image that catches no rays";

  // And the picture agrees: the button and its label over the red sprite, the overlay last.
  play.RunFrames(1);
  Image img = FrameRenderer::ReadPixels();
  // x 560 is 20 px inside the button's left edge, clear of the centred label, so the pure button
  // colour is expected. x 800 is past the button, where the sprite shows.
  EXPECT_EQ(PixelAt(img, 560, 360).b, 255);
  EXPECT_EQ(PixelAt(img, 560, 360).r, 0);
  EXPECT_EQ(PixelAt(img, 800, 360).r, 255);
  // Pixel rows count from the top, unlike the pointer and rectangle coordinates above. The
  // corner's y of 20 to 80 from the bottom is rows 640 to 700, which hold row 690.
  EXPECT_EQ(PixelAt(img, 1200, 690).g, 255) << "the corner image, y from the top";
  // Only the white text has both red and blue high: the button has no red and the sprite no blue.
  // A handful of such pixels in one row is enough, so the test doesn't depend on exact glyph
  // shapes.
  int ink = 0;
  for (int x = 560; x < 720; ++x)
    if (PixelAt(img, x, 360).r > 200 && PixelAt(img, x, 360).b > 200) ++ink;
  EXPECT_GT(ink, 5) << "white label text on the button";
}

// Fixture for single controls, built in code on a bare canvas. The canvas pointer is set in SetUp
// and refers to a component of a world object, which the fixture doesn't own.
class Controls : public ::testing::Test {
 protected:
  PlayHarness play;
  Canvas* canvas = nullptr;
  void SetUp() override {
    Screen::SetSizeWithoutWindow(1920, 1080);
    canvas = World::Create("Canvas")->Add<Canvas>();
  }
  // The screen size is static state that outlives the fixture, so it is put back for the tests
  // that run next.
  void TearDown() override { Screen::SetSizeWithoutWindow(1280, 720); }
  // Adds an element centred at an offset from its parent's centre; without a parent it goes
  // directly under the canvas. The UiImage is what gives it a surface for the pointer to hit.
  SceneObject* Element(const char* name, Vec2 at, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject* o = World::Create(name, parent ? parent : &canvas->Object());
    auto* r = o->Add<UiRect>();
    r->anchoredPosition = at;
    r->sizeDelta = size;
    o->Add<UiImage>();
    return o;
  }
};

// The track is 1000 px wide from x 460, so x 1210 gives (1210 − 460) / 1000 = 0.75, and x 5000 is
// held at 1. Those are the two events. The press at x 460 yields 0, which the slider already has,
// and so raises none.
TEST_F(Controls, SliderFollowsTheDragAndRoundsWholeNumbers) {
  SceneObject* o = Element("Volume", {0, 0}, {1000, 40});  // screen x 460 … 1460
  auto* s = o->Add<UiSlider>();
  SceneObject* fill = Element("Fill", {0, 0}, {0, 0}, o);
  // The slider shows its value by moving this rectangle's right anchor, so at 0.75 the fill's
  // anchorMax.x is 0.75 as well.
  s->fillRect = fill->Get<UiRect>();
  std::vector<float> seen;
  s->onValueChanged.Subscribe([&](float v) { seen.push_back(v); });
  play.RunFrames(1);
  play.PointerDown({460, 540});
  play.RunFrames(1);
  play.PointerMove({1210, 540});
  play.RunFrames(1);
  EXPECT_NEAR(s->Value(), 0.75f, 1e-4);
  EXPECT_NEAR(fill->Get<UiRect>()->anchorMax.x, 0.75f, 1e-4);
  play.PointerMove({5000, 540});
  play.RunFrames(1);
  play.PointerUp({5000, 540});
  play.RunFrames(1);
  EXPECT_EQ(s->Value(), 1.0f) << "clamped at the end of the track";
  EXPECT_EQ(seen.size(), 2u) << "no event while the value stays 0 at the start";

  s->minValue = 0;
  s->maxValue = 10;
  s->wholeNumbers = true;
  s->SetValue(7.6f);
  EXPECT_EQ(s->Value(), 8);
  // Rounds like SetValue, 3.2 to 3, but raises no event, so the last value seen remains the 8 from
  // the call before.
  s->SetValueWithoutNotify(3.2f);
  EXPECT_EQ(s->Value(), 3);
  EXPECT_EQ(seen.back(), 8);
}

// A new toggle starts on, so the first tap turns it off and hides the mark. The mark covers the
// tapped centre, so that tap lands on the child and must still flip its parent. The second tap
// meets the bare toggle, as the mark is inactive by then.
TEST_F(Controls, ToggleFlipsAndShowsItsMark) {
  SceneObject* o = Element("Sound", {0, 0}, {100, 100});
  auto* t = o->Add<UiToggle>();
  SceneObject* mark = Element("Mark", {0, 0}, {50, 50}, o);
  t->graphic = mark;
  std::vector<bool> seen;
  t->onValueChanged.Subscribe([&](bool v) { seen.push_back(v); });
  play.RunFrames(1);
  play.Tap({960, 540});
  EXPECT_FALSE(t->isOn);
  EXPECT_FALSE(mark->ActiveSelf());
  play.Tap({960, 540});
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(Controls, IntegerFieldTakesDigitsUpToItsLimitAndEndsOnReturn) {
  SceneObject* o = Element("Page", {0, 0}, {200, 60});
  auto* f = o->Add<UiTextField>();
  f->contentType = TextFieldContent::IntegerNumber;
  f->characterLimit = 3;
  std::vector<std::string> ended;
  f->onEndEdit.Subscribe([&](const std::string& v) { ended.push_back(v); });
  play.RunFrames(1);
  play.Tap({960, 540});
  ASSERT_TRUE(f->IsFocused());
  EXPECT_TRUE(Input::IsTextEntryOn());
  // The letter and the minus after a digit are dropped, leaving "12". Of the following "34" only
  // the 3 fits the limit of three characters.
  play.TypeText("1a2-");
  play.RunFrames(1);
  play.TypeText("34");
  play.RunFrames(1);
  EXPECT_EQ(f->text, "123");
  play.PressKey(Key::Backspace);
  EXPECT_EQ(f->text, "12");
  // Return ends the edit and reports the text once, with the 3 already removed by Backspace.
  play.PressKey(Key::Return);
  EXPECT_FALSE(f->IsFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"12"}));
  // A tap elsewhere ends editing too.
  play.Tap({960, 540});
  play.Tap({10, 10});
  EXPECT_EQ(ended.size(), 2u);
  f->contentType = TextFieldContent::Standard;
  f->characterLimit = 4;
  // Each of these letters takes two bytes in UTF-8, so a limit of 4 counted in bytes would have
  // kept only two of them.
  f->SetText("ăâîșț");
  EXPECT_EQ(f->text, "ăâîș") << "the limit counts letters, not bytes";
}

// The view spans y 390 to 690. The content hangs from its top edge and reaches down to 690 − 900 =
// −210. The item is placed from the content's centre at 240, so it sits around −160 and covers the
// lowest 100 units.
TEST_F(Controls, ScrollViewDragsWithinItsContent) {
  SceneObject* view = Element("List", {0, 0}, {400, 300});
  auto* sv = view->Add<UiScrollView>();
  SceneObject* content = Element("Content", {0, 0}, {400, 900}, view);
  auto* cr = content->Get<UiRect>();
  // Anchor and pivot both sit at the top centre, so an anchoredPosition of 0 shows the start of
  // the content and a growing y scrolls towards its end.
  cr->anchorMin = cr->anchorMax = {0.5f, 1};
  cr->pivot = {0.5f, 1};
  sv->content = cr;
  SceneObject* item = Element("Item", {0, -400}, {400, 100}, content);  // near the bottom: hidden
  play.RunFrames(1);
  EXPECT_NE(Ui::ElementAt({960, 540 - 100}), item);
  play.PointerDown({960, 540});
  play.RunFrames(1);
  play.PointerMove({960, 540 + 2000});
  play.RunFrames(1);
  play.PointerUp({960, 540 + 2000});
  play.RunFrames(1);
  // The drag asks for 2000 units but stops at the content's end. There the item has moved up by
  // 600 to y 390 to 490, so the point at 440 now hits it.
  EXPECT_NEAR(cr->anchoredPosition.y, 600, 1e-3) << "900 tall in 300: 600 to scroll";
  EXPECT_NEAR(sv->NormalizedPosition().y, 1, 1e-5);
  EXPECT_EQ(Ui::ElementAt({960, 540 - 100}), item);
  // The release left the pointer far above the view, so it is brought back first for the wheel to
  // act on this view. One step moves the content back by 60 units, from 600 to 540.
  play.PointerMove({960, 540});
  Input::InjectScroll(1);
  play.RunFrames(1);
  EXPECT_NEAR(cr->anchoredPosition.y, 540, 1e-3);
}

}  // namespace

namespace {

// The demo scene shipped in content/, driven by its own input script.
TEST(RenderDemo, ScriptedTapPressesTheButtonAndMovesTheControls) {
  PlayHarness play;
  HiddenWindow window{1280, 720};
  ASSERT_TRUE(window.ok);
  // EXPECT is used because gtest's ASSERT macros need a function returning void, while this lambda
  // returns the text.
  auto read = [](const char* name) {
    auto t = Files::Read(std::filesystem::path(KIV_SOURCE_DIR) / "content/scenes" / name);
    EXPECT_TRUE(t.has_value()) << name;
    return t.value_or("");
  };
  Scenes::RegisterText("RenderDemo", read("RenderDemo.scene.json"));
  ASSERT_TRUE(play.LoadScene("RenderDemo"));
  int clicks = 0;
  // The subscription and the control pointers are taken before the script runs, so clicks during
  // playback are counted and the controls' final state can be read afterwards.
  World::Find("Canvas/Panel/Play")->Get<UiButton>()->onClick.Subscribe([&] { ++clicks; });
  auto* slider = World::Find("Canvas/Panel/Volume")->Get<UiSlider>();
  auto* toggle = World::Find("Canvas/Panel/Music")->Get<UiToggle>();
  std::string script = read("RenderDemo.input.json");
  // No screenshots or quitting inside the test run.
  ScriptedInput::SetScreenshotFolder(std::filesystem::temp_directory_path());
  ASSERT_TRUE(play.RunScript(script));
  EXPECT_EQ(clicks, 1);
  EXPECT_GT(slider->Value(), 0.7f);
  EXPECT_TRUE(toggle->isOn);
  auto* title = World::Find("Canvas/Panel/Title")->Get<TextLabel>();
  EXPECT_EQ(title->LinkIds(), (std::vector<std::string>{"SUPPORT_LINK_ID"}));
  Loop::ResetState();
  Scenes::Unregister("RenderDemo");
}

}  // namespace

namespace {
// Losing focus must drop the held press without a click. No PointerUp is sent, so the tap at the
// end also shows that the button isn't left stuck in its pressed state.
TEST_F(Controls, APressCutOffByLostFocusIsNoClick) {
  SceneObject* o = Element("Ok", {0, 0}, {200, 100});
  int clicks = 0;
  o->Add<UiButton>()->onClick.Subscribe([&] { ++clicks; });
  play.RunFrames(1);
  play.PointerDown({960, 540});
  play.RunFrames(1);
  Input::InjectFocusLost();
  play.RunFrames(1);
  EXPECT_EQ(Ui::PressedElement(), nullptr);
  EXPECT_EQ(clicks, 0);
  play.Tap({960, 540});
  EXPECT_EQ(clicks, 1);
}
}  // namespace

// Fade and Color of a TweenAnimation reach UI images and labels through the colour targets their own
// modules register.
TEST(UiTweens, FadeAndColourAnimateImagesAndLabels) {
  // Neither a canvas nor a window is needed, as only the components' colour values are read.
  PlayHarness h;
  auto* image = World::Create("Image");
  image->Add<UiImage>();
  auto* fade = image->Add<TweenAnimation>();
  fade->kind = TweenKind::Fade;
  fade->alpha = 0;
  fade->duration = 0.1f;
  auto* label = World::Create("Label");
  label->Add<TextLabel>();
  auto* colour = label->Add<TweenAnimation>();
  colour->kind = TweenKind::Color;
  colour->color = Color{1, 0, 0, 1};
  colour->duration = 0.1f;
  // 30 frames at 60 per second are 0.5 s, well past both 0.1 s tweens, so the exact end values are
  // expected.
  h.RunFrames(30);
  EXPECT_FLOAT_EQ(image->Get<UiImage>()->color.a, 0.0f);
  EXPECT_FLOAT_EQ(label->Get<TextLabel>()->color.g, 0.0f);
  // The log is checked too, so a tween that reaches its value while complaining still fails the
  // test.
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Warning), 0u) << ::testing::PrintToString(h.Log().Lines(LogLevel::Warning));
}
