/*
 * Drives the debug-only components through small scenes written as JSON: a button that opens the
 * scene it is named after, and an indicator light coloured by the result of the last game. Both
 * work through the static DebugBuildGameEndState::lastState, which the button clears and the
 * indicator reads. The first indicator also binds the settings and applies the saved volumes.
 */
#include <gtest/gtest.h>

#include "MenuScenes.h"
#include "app/debug/DebugAids.h"
#include "data/SettingsFactory.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scenes.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Controls.h"
#include "sound/SoundManager.h"

using namespace Engine;

namespace KivTest {
namespace {

#ifndef KIV_DEBUG_AIDS
#error "the debug aids are only in debug builds; this test belongs to them"
#endif

// Puts the static state back around each test. It outlives scenes, so a result left by one test
// would otherwise colour the indicator of the next, and a cleared firstConstruct would keep the
// settings from being bound.
class DebugAids : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    DebugBuildGameEndState::lastState = -1;
    DebugBuildStateIndicator::firstConstruct = true;
  }
  void TearDown() override {
    DebugBuildGameEndState::lastState = -1;
    MenuTest::TearDown();
  }
};

TEST_F(DebugAids, SceneButtonsOpenTheirSceneAtOnce) {
  Scenes::RegisterText("Chooser", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Outro", "components": [{"type": "UiRect"}, {"type": "UiImage"}, {"type": "UiButton"}, {"type": "DebugSceneButton"}],
     "children": [{"name": "Label", "components": [{"type": "UiRect"}, {"type": "TextLabel"}]}]}]}]})");
  Scenes::RegisterText("Outro", R"({"objects": []})");
  ASSERT_TRUE(h.LoadScene("Chooser"));
  EXPECT_EQ(World::FindPath("Canvas/Outro/Label")->Get<TextLabel>()->text, "Outro");
  // Starts from a value other than -1, so that the check after the click proves the button cleared
  // it.
  DebugBuildGameEndState::lastState = 1;
  World::FindPath("Canvas/Outro")->Get<UiButton>()->Click();
  h.RunFrames(2);
  EXPECT_EQ(Scenes::ActiveName(), "Outro");
  EXPECT_EQ(DebugBuildGameEndState::lastState, -1);
  EXPECT_EQ(Loads("Outro"), 0u) << "not through the navigator";
}

TEST_F(DebugAids, IndicatorShowsTheLastGameAndTheFirstOneAppliesTheVolumes) {
  KivUtils::Data::SettingsFactory::Settings()->voiceVolume(0.3f);
  // Drops the settings reference after the voice volume is set to 0.3. The indicator then has to
  // bind the settings itself, and the layer can only show 0.3 if the value is applied again.
  KivUtils::Data::SettingsFactory::ResetForTests();
  struct Case {
    int lastState;
    Color color;
  };
  // No game played yet (-1) gives white, 1 gives green and 0 gives red.
  for (Case c : {Case{-1, Color::White()}, Case{1, Color{0, 1, 0, 1}}, Case{0, Color{1, 0, 0, 1}}}) {
    SCOPED_TRACE(c.lastState);
    DebugBuildGameEndState::lastState = c.lastState;
    Scenes::RegisterText("Indicator", R"({"objects": [{"name": "Light", "components": [{"type": "SpriteRenderer"},
      {"type": "DebugBuildStateIndicator", "sRenderer": "Light"}]}]})");
    // Loading the scene again in each round builds a new indicator after lastState has been set.
    // With 1, for example, the light must be green after one frame.
    ASSERT_TRUE(h.LoadScene("Indicator"));
    h.RunFrames(1);
    EXPECT_EQ(World::FindPath("Light")->Get<SpriteRenderer>()->color, c.color);
    ASSERT_NE(KivUtils::Data::SettingsFactory::Settings(), nullptr) << "bound by the first indicator";
    EXPECT_FLOAT_EQ(KivUtils::Sound::SoundManager::getInstance()->getLayerByName("VOICE")->Volume(), 0.3f);
  }
  EXPECT_FALSE(DebugBuildStateIndicator::firstConstruct);
}

TEST(DebugAidComponents, AreRegisteredInDebugBuilds) {
  for (const char* type : {"DebugBuildStateIndicator", "DebugSceneButton", "ActionListTester"})
    EXPECT_NE(ComponentRegistry::Find(type), nullptr) << type;
}

}  // namespace
}  // namespace KivTest
