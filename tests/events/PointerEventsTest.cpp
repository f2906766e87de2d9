/*
 * Drives simulated mouse and touch input at overlapping colliders and checks which object gets
 * which events, and in what order. The fixture loads a scene from text, subscribes one recorder to
 * its four pointer targets, and lets each test drain the record after every gesture. World points
 * go through a conversion to screen pixels that holds only for the camera set up here. A second,
 * table-driven test builds its own scene for each case, because it changes objects after the
 * processor has sorted them. Sorting layers are set globally, so both routes clear them when they
 * finish.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PlayHarness.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "events/MouseEventSystem.h"

using namespace Engine;
using namespace KivUtils::Events;

namespace {

// 1280 × 720 screen, orthographic size 5: 72 pixels per unit, world origin at (640, 360).
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}, {"type": "KIVCam"}]},
  {"name": "Back", "position": [0, 0],
   "components": [{"type": "SpriteRenderer", "sortingLayerName": "Layer5", "sortingOrder": -3},
                  {"type": "BoxCollider", "size": [2, 2]}, {"type": "MouseEventSystem"}]},
  {"name": "Front", "position": [0.5, 0],
   "components": [{"type": "SpriteRenderer", "sortingLayerName": "Layer12"},
                  {"type": "BoxCollider", "size": [2, 2]}, {"type": "MouseEventSystem"}]},
  {"name": "Twice", "position": [4, 0],
   "components": [{"type": "SpriteRenderer", "sortingLayerName": "Layer2"},
                  {"type": "BoxCollider", "size": [1, 1]}, {"type": "MouseEventSystem", "hasDoubleClick": true}]},
  {"name": "Under", "position": [-7, -4],
   "components": [{"type": "SpriteRenderer", "sortingLayerName": "Layer9"},
                  {"type": "BoxCollider", "size": [1, 1]}, {"type": "MouseEventSystem"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "renderMode": "ScreenOverlay"}],
   "children": [
     {"name": "Panel", "components": [
        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [600, 450]},
        {"type": "UiImage", "color": [0, 0, 1, 1]}]}]}]})";

// World (4, 0) becomes (640 + 288, 360) = (928, 360). The factor is 720 pixels over a view 2 × 5
// units high, so a change of camera size or screen must be matched here.
Vec2 screenOf(Vec2 world) { return {640 + 72 * world.x, 360 + 72 * world.y}; }

class PointerEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    SortingLayers::Set({"Default", "Layer2", "Layer5", "Layer9", "Layer12"});
    Scenes::RegisterText("Pointer", kScene);
    // A failed load leaves SetUp here, before the loop below follows the results of Find without a
    // null check. The logged errors are printed as the reason.
    ASSERT_TRUE(play.LoadScene("Pointer")) << ::testing::PrintToString(play.Log().Lines(LogLevel::Error));
    for (const char* name : {"Back", "Front", "Twice", "Under"}) {
      World::Find(name)->Get<MouseEventSystem>()->MouseEvent.Subscribe([this](SceneObject* target, MouseEventType t) {
        events.push_back(target->Name() + ":" + EnumName(t));
      });
    }
    play.RunFrames(1);
  }
  void TearDown() override {
    // The scene registration and the layer list are set through static calls, so they are undone
    // here to keep them from reaching the next test.
    Scenes::Unregister("Pointer");
    SortingLayers::Set({});
  }
  // Hands over the recorded events and leaves the list empty, so each check sees only what
  // happened since the one before.
  std::vector<std::string> take() { return std::exchange(events, {}); }

  Testing::PlayHarness play;
  std::vector<std::string> events;
};

TEST_F(PointerEvents, TapReachesTheTopmostOfOverlappingColliders) {
  // Back spans x from -1 to 1 and Front from -0.5 to 1.5, so 0.25 lies on both and Layer12 beats
  // Layer5. The later taps at -0.8 touch Back alone.
  play.PointerDown(screenOf({0.25f, 0}));
  play.RunFrames(1);
  EXPECT_EQ(take(), std::vector<std::string>{"Front:DOWN"});
  play.PointerUp(screenOf({0.25f, 0}));
  play.RunFrames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"Front:UP", "Front:CLICK"}));
  play.Tap(screenOf({-0.8f, 0}));
  EXPECT_EQ(take(), (std::vector<std::string>{"Back:DOWN", "Back:UP", "Back:CLICK"}));
  // Pressed on one, released on the other.
  play.PointerDown(screenOf({-0.8f, 0}));
  play.RunFrames(1);
  // UP and CLICK go to whatever lies under the pointer at release, even if the press began on
  // another object. Back gets no UP.
  play.PointerUp(screenOf({4, 0}));
  play.RunFrames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"Back:DOWN", "Twice:UP", "Twice:CLICK"}));
  play.Tap(screenOf({2.5f, 3}));  // nothing there
  EXPECT_TRUE(take().empty());
}

TEST_F(PointerEvents, DoubleClicksWithinHalfASecondOfTheFirst) {
  // Clicks (releases) at 0, 0.4, 0.45 and 0.7 s after the first.
  const double at[] = {0, 0.4, 0.45, 0.7};
  // The first release is expected one frame from now. The loop below stops one frame short of each
  // target time so that the release in Tap lands on it, and 1e-9 absorbs rounding in the summed
  // frame times.
  const double start = Clock::Time() + 1.0 / 60;
  for (double t : at) {
    while (Clock::Time() + 1e-9 < start + t - 1.0 / 60) play.RunFrames(1);
    play.Tap(screenOf({4, 0}));
  }
  auto got = take();
  // The half second is counted from the first click, and a double click does not restart it: 0.4
  // and 0.45 both count as double. The click at 0.7 is only 0.25 s after its predecessor but 0.7 s
  // after the first, so it is single again.
  EXPECT_EQ(got, (std::vector<std::string>{"Twice:DOWN", "Twice:UP", "Twice:CLICK", "Twice:DOWN", "Twice:UP",
                                           "Twice:DOUBLE_CLICK", "Twice:DOWN", "Twice:UP", "Twice:DOUBLE_CLICK",
                                           "Twice:DOWN", "Twice:UP", "Twice:CLICK"}));
}

TEST_F(PointerEvents, HoverPressedOverAndExit) {
  // With this switch on, ENTER, PRESSED, OVER and EXIT are reported as well; the tests that leave
  // it alone see only DOWN, UP and click events.
  MouseEventProccessor::Instance()->captureMouseMouveEvents = true;
  play.PointerDown(screenOf({4, 0}));
  play.RunFrames(3);
  play.PointerMove(screenOf({2.5f, 3}));
  play.RunFrames(1);
  // The pointer has already left Twice, so this release over empty space adds no UP after the
  // EXIT.
  play.PointerUp(screenOf({2.5f, 3}));
  play.RunFrames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"Twice:DOWN", "Twice:ENTER", "Twice:PRESSED", "Twice:OVER",
                                              "Twice:PRESSED", "Twice:OVER", "Twice:EXIT"}));
  EXPECT_FALSE(World::Find("Twice")->Get<MouseEventSystem>()->entered());
}

TEST_F(PointerEvents, CaptureOffDeliversNothingAndTheUiCoversTheWorld) {
  MouseEventProccessor::Instance()->captureEvents(false);
  EXPECT_TRUE(play.Log().Has(LogLevel::Info, "Setting captureEvents to: False"));
  play.Tap(screenOf({0.25f, 0}));
  EXPECT_TRUE(take().empty());
  // Capture must be on again here, or the empty result of the next tap would say nothing about the
  // panel.
  MouseEventProccessor::Instance()->captureEvents(true);
  play.Tap(screenOf({-7, -4}));  // under the panel
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(MouseEventProccessor::Instance()->HitTest(Vec3(screenOf({-7, -4}))), nullptr);
}

TEST_F(PointerEvents, FingersWorkLikeTheMouse) {
  // Both touch calls carry the same id, which makes them one finger going down and up.
  Input::InjectTouch(7, TouchPhase::Began, screenOf({-0.8f, 0}));
  play.RunFrames(1);
  Input::InjectTouch(7, TouchPhase::Ended, screenOf({-0.8f, 0}));
  play.RunFrames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"Back:DOWN", "Back:UP", "Back:CLICK"}));
}

TEST_F(PointerEvents, FilterAndLayerNamesWithoutANumber) {
  auto* proc = MouseEventProccessor::Instance();
  // The filter returns false to reject a target. It receives the interface type, so a cast to
  // Component is needed to reach the object's name.
  proc->MouseEventFilter([](IMouseEventSystem* s) {
    return dynamic_cast<Component*>(s)->Name() != "Front";
  });
  EXPECT_TRUE(play.Log().Has(LogLevel::Warning, "Adding mouse event filter, make sure to un-set this when done!"));
  play.Tap(screenOf({0.25f, 0}));
  EXPECT_TRUE(take().empty());  // the topmost was filtered out; the one below does not get it
  // Removes the filter, so that the empty result at the end can only come from the layer name.
  proc->MouseEventFilter(nullptr);
  struct Case {
    const char* name;
    int number;
  };
  // The number is taken from the digits wherever they stand in the name, as in Top3Side, and a
  // name without digits gives -1.
  for (auto c : {Case{"Default", -1}, Case{"Layer12", 12}, Case{"Top3Side", 3}})
    EXPECT_EQ(MouseEventProccessor::SortingLayerNumber(c.name), c.number);
  // A layer name without a number makes the whole tap fail with a log entry: Back also lies under
  // this point and still gets nothing.
  World::Find("Front")->Get<SpriteRenderer>()->sortingLayerName = "Background";
  play.Tap(screenOf({0.25f, 0}));
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(play.Log().Contains("Wrong sortingLayerName format: Background"));
}

// The processor keeps its colliders in drawn order between frames: whatever changes the order
// after it was made must reach the next tap.
TEST(PointerEventOrder, ChangesAfterTheOrderWasMadeReachTheNextTap) {
  struct Case {
    const char* what;
    // Looks its objects up by name when it is called, because every case builds a new world after
    // this table is made.
    std::function<void()> change;
    const char* winner;  // null: nothing takes the tap
  };
  auto find = [](const char* name) { return World::Find(name); };
  auto renderer = [&](const char* name) { return find(name)->Get<SpriteRenderer>(); };
  const Case cases[] = {
      {"nothing changed", [] {}, "C"},
      {"layer raised", [&] { renderer("A")->sortingLayerName = "Layer9"; }, "A"},
      {"order raised", [&] { renderer("B")->sortingOrder = 4; }, "B"},
      {"order lowered", [&] { renderer("C")->sortingOrder = -1; }, "B"},
      {"collider disabled", [&] { find("C")->Get<BoxCollider>()->SetEnabled(false); }, "B"},
      {"collider disabled and enabled again",
       [&] {
         // Both switches happen before the next frame, and C must return to its old place in the
         // order.
         find("C")->Get<BoxCollider>()->SetEnabled(false);
         find("C")->Get<BoxCollider>()->SetEnabled(true);
       },
       "C"},
      {"object deactivated", [&] { find("C")->SetActive(false); }, "B"},
      {"object destroyed", [&] { Destroy(find("C")); }, "B"},
      {"event component destroyed", [&] { Destroy(find("C")->Get<MouseEventSystem>()); }, "B"},
      {"renderer destroyed", [&] { Destroy(renderer("C")); }, "B"},
      {"event component added to a plain collider", [&] { find("Plain")->Add<MouseEventSystem>(); }, "Plain"},
      {"moved away", [&] { find("C")->transform.SetPosition({5, 0, 0}); }, "B"},
      {"every one moved away",
       [&] {
         // Plain stays under the point, but it has no event component and so takes no tap.
         for (const char* n : {"A", "B", "C"}) find(n)->transform.SetPosition({-5, 3, 0});
       },
       nullptr},
      {"new collider on the same layer and order",
       [&] {
         // D ties with C on layer and order, and the collider made later wins.
         auto* d = World::Create("D");
         auto* r = d->Add<SpriteRenderer>();
         r->sortingLayerName = "Layer5";
         r->sortingOrder = 3;
         d->Add<BoxCollider>()->size = {2, 2};
         d->Add<MouseEventSystem>();
       },
       "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Testing::PlayHarness play;
    SortingLayers::Set({"Default", "Layer2", "Layer5", "Layer9", "Layer12"});
    auto* cam = World::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform.SetPosition({0, 0, -10});
    cam->Add<Camera>()->orthographicSize = 5;
    struct Made {
      const char* name;
      const char* layer;
      int order;
      bool events;
    };
    // Four boxes of the same size lie on one spot, so only layer, then order, decides. C beats B
    // by 3 to 0 within Layer5, and both beat A on Layer2. Plain has the highest layer but no event
    // component.
    for (Made m : {Made{"A", "Layer2", 0, true}, Made{"B", "Layer5", 0, true}, Made{"C", "Layer5", 3, true},
                   Made{"Plain", "Layer12", 0, false}}) {
      auto* o = World::Create(m.name);
      auto* r = o->Add<SpriteRenderer>();
      r->sortingLayerName = m.layer;
      r->sortingOrder = m.order;
      o->Add<BoxCollider>()->size = {2, 2};
      if (m.events) o->Add<MouseEventSystem>();
    }
    play.RunFrames(1);
    auto* proc = MouseEventProccessor::Instance();
    const Vec3 centre(screenOf({0.1f, 0.1f}));
    // This first hit makes the processor build its order before the change. Without it, the case
    // would only test a fresh sort.
    ASSERT_EQ(&proc->HitTest(centre)->Object(), find("C"));  // the order is made
    c.change();
    play.RunFrames(1);
    std::vector<std::string> clicks;
    // Subscribing after the change and a frame includes components the change added, as on Plain
    // and D, and leaves out destroyed ones.
    for (MouseEventSystem* m : World::FindComponents<MouseEventSystem>())
      m->MouseEvent.Subscribe([&clicks](SceneObject* target, MouseEventType t) {
        if (t == MouseEventType::CLICK) clicks.push_back(target->Name());
      });
    // The direct query and the tap are checked separately, since both must see the new order.
    Collider* hit = proc->HitTest(centre);
    play.Tap(screenOf({0.1f, 0.1f}));
    if (c.winner) {
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->Object().Name(), c.winner);
      EXPECT_EQ(clicks, std::vector<std::string>{c.winner});
    } else {
      EXPECT_EQ(hit, nullptr);
      EXPECT_TRUE(clicks.empty());
    }
    SortingLayers::Set({});
  }
}

TEST(PointerEventComponents, WarnWithoutACollider) {
  Testing::PlayHarness play;
  // The component warns about the missing collider but still brings the processor object into
  // being, though nothing here asks for its instance.
  World::Create("bare")->Add<SequenceMouseEvent>();
  EXPECT_TRUE(play.Log().Has(LogLevel::Warning, "2D Collider not found(bare)!"));
  EXPECT_NE(World::Find("MOUSE_EVENT_PROCCESSOR"), nullptr);
}

}  // namespace
