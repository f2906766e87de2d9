#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MenuScenes.h"
#include "app/MonkeyRules.h"
#include "engine/app/Monkey.h"
#include "engine/core/World.h"
#include "engine/scene/Loop.h"
#include "engine/ui/Canvas.h"
#include "interface/MessageBox.h"
#include "interface/ParentGate.h"

using namespace Engine;
using namespace KivUtils::Interface;

namespace KivTest {
namespace {

// The random player's rules on the home screen, the grown-ups' question in front of its panels.
class RandomPlayer : public MenuTest {
 protected:
  void TearDown() override {
    Monkey::SetTargets(nullptr);
    Monkey::SetRefuse(nullptr);
    Monkey::SetExpectedErrors(nullptr);
    Monkey::SetPanels(nullptr);
    MenuTest::TearDown();  // the platform's opener and quitter too
  }
  static std::vector<std::string> panels() {
    std::vector<std::string> p;
    MonkeyPanels(p);
    return p;
  }
  ParentGate& gate() { return *World::FindComponent<ParentGate>(true); }
};

// Unless allowed, it does not aim at the answer; allowed, it mostly types the right digits, as a
// parent does, and a wrong one now and then from the taps around.
TEST_F(RandomPlayer, AimsAtTheGatesAnswerOnlyWhenAllowed) {
  OpenMenu();
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "allowed" : "not allowed");
    InstallMonkeyRules(allowed);
    h.Tap(ScreenOf(kSettingsAt));
    ASSERT_TRUE(gate().IsShown());
    const std::string answer = std::to_string(gate().ExpectedAnswer());
    for (int typed = 0; typed < 2; ++typed) {
      SceneObject* digit = World::FindPath("ParentGate/D" + answer.substr(typed, 1));
      ASSERT_NE(digit, nullptr);
      const Rect r = Canvas::Of(*digit)->ElementScreenRect(*digit);
      std::vector<Monkey::Target> targets;
      Monkey::Targets(targets);
      const bool aimed = std::any_of(targets.begin(), targets.end(), [&](const Monkey::Target& t) {
        return r.Contains(t.point) && t.weight >= 10;
      });
      EXPECT_EQ(aimed, allowed) << "digit " << typed + 1;
      if (!allowed) break;
      h.TapObject("ParentGate/D" + answer.substr(typed, 1));
    }
    if (!allowed) h.TapObject("ParentGate/Cancel");
    h.RunFrames(3);
    EXPECT_FALSE(gate().IsShown());
  }
  EXPECT_EQ(panels(), std::vector<std::string>{"SettingsCanvas"}) << "the right answer opened the panel";
}

// The report names what is open over the scene, the question and the boxes over the panels.
TEST_F(RandomPlayer, NamesTheOpenPanelsTheGateLast) {
  OpenMenu();
  EXPECT_EQ(panels(), std::vector<std::string>{});
  h.Tap(ScreenOf(kSettingsAt));
  EXPECT_EQ(panels(), std::vector<std::string>{"ParentGate"});
  ASSERT_TRUE(AnswerGate());
  h.RunFrames(2);
  World::FindComponent<MessageBox>(true)->Activate(MessageBox::MessageBoxType::OK, "?", 0);
  ParentGate::Guard([] {});
  EXPECT_EQ(panels(), (std::vector<std::string>{"SettingsCanvas", "MessageBox", "ParentGate"}));
}

// Past the gate the close button would end the run: the rules keep the app going instead.
TEST_F(RandomPlayer, PastTheGateTheCloseButtonLeavesTheRunGoing) {
  OpenMenu();
  InstallMonkeyRules(true);
  h.Tap(ScreenOf(kCloseAt));
  ASSERT_TRUE(AnswerGate());
  h.RunFrames(2);
  EXPECT_FALSE(Loop::QuitRequested());
  EXPECT_EQ(h.Log().Count("would close the app"), 1u);
}

}  // namespace
}  // namespace KivTest
