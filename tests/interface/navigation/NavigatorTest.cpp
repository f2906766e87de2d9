/*
 * Sends scene requests to the navigator and checks which are taken, refused or held back, and what
 * is left behind afterwards. Requests come directly through LoadLevel or as start events through
 * the navigation hub, and both show up in the state of the one navigator. The fixture starts in
 * scene A and prepares a template with a fake loading screen. A test installs it through
 * withScreen; without that step the navigator changes scenes with no screen at all.
 */
#include <gtest/gtest.h>

#include "FakeLoadingScreen.h"
#include "PlayHarness.h"
#include "engine/app/CrashReport.h"
#include "engine/io/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"

// The template text in SetUp names this type as a string, which resolves only for a registered
// component.
KIV_COMPONENT(KivTest::FakeLoadingScreen);

using namespace Engine;
using namespace KivUtils::Interface;
using KivTest::FakeLoadingScreen;
using Target = NavigationEventParams::NavigationTargetType;

namespace {

class NavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("kiv-nav-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Paths::OverridePersistentData(dir);
    realCheck = Navigator::ConnectivityChecking();
    Navigator::ConnectivityChecking() = [] { return false; };
    // The counter is static, so it is set to zero to count the fades of one test.
    FakeLoadingScreen::fadeIns = 0;
    Scenes::RegisterText("A", R"({"objects": [{"name": "InA"}]})");
    Scenes::RegisterText("Interface", R"({"objects": [{"name": "InInterface"}]})");
    Scenes::RegisterText("Interface_Capitol", R"({"objects": [{"name": "InCapitol"}]})");
    h.LoadScene("A");
    tmpl = ObjectTemplate::FromText("Loading", R"({"name": "LoadingScreen", "components": [{"type": "FakeLoadingScreen"}]})");
  }
  void TearDown() override {
    Navigator::ConnectivityChecking() = realCheck;
    Paths::ClearOverrides();
    std::filesystem::remove_all(dir);
  }
  Navigator* withScreen() {
    Navigator* n = Navigator::getInstance();
    n->setLoadingScreenTemplate<FakeLoadingScreen>(tmpl);
    return n;
  }
  Testing::PlayHarness h;
  TemplateRef tmpl;
  std::filesystem::path dir;
  std::function<bool()> realCheck;
};

TEST_F(NavigatorTest, LoadsBehindTheScreenAndRaisesOneCompleteEvent) {
  Navigator* n = withScreen();
  ASSERT_TRUE(n->LoadLevel("Interface"));
  EXPECT_TRUE(n->isLoading());
  // A listener that subscribes at start in the new scene gets exactly one complete event.
  std::vector<NavigationEventParams> completes;
  h.RunUntil([&] { return Scenes::ActiveName() == "Interface"; }, "the new scene");
  // Subscribed when the new scene is already active but the navigator is still busy, so the event
  // must come after the scene change to be counted.
  NavigationEventSystem::getInstance()->NavigationCompleteEvent.Subscribe(
      [&](NavigationEventParamsRef p) { completes.push_back(*p); });
  h.RunUntil([&] { return !n->isLoading(); }, "the navigator to be idle");
  // Five more frames give a second event time to arrive before the count is checked.
  h.RunFrames(5);
  ASSERT_EQ(completes.size(), 1u);
  EXPECT_EQ(completes[0].type, NavigationEventParams::EventType::COMPLETE);
  // LoadLevel was given just a scene name, yet the event carries the target type that goes with
  // Interface.
  EXPECT_EQ(completes[0].targetType, Target::MAIN);
  EXPECT_EQ(World::Find("LoadingScreen"), nullptr);
  EXPECT_EQ(CrashReport::GetMetadata("LOADED_SCENE"), "Interface");
  EXPECT_TRUE(h.Log().Contains("Loading:Interface"));
}

TEST_F(NavigatorTest, SecondLoadInTheSameFrameIsRefused) {
  Navigator* n = withScreen();
  EXPECT_TRUE(n->LoadLevel("Interface"));
  // No frame has run since the first request: the navigator counts as loading from the call on,
  // not from the scene change.
  EXPECT_FALSE(n->LoadLevel("Interface_Capitol"));
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning,
                          "Could not load level Interface_Capitol, because level: Interface is already loading."));
  h.RunUntil([&] { return !n->isLoading(); }, "the first load");
  EXPECT_EQ(Scenes::ActiveName(), "Interface");
}

TEST_F(NavigatorTest, UnknownSceneIsRefusedAndTheCurrentSceneStays) {
  Navigator* n = withScreen();
  EXPECT_FALSE(n->LoadLevel("NoSuchScene"));
  EXPECT_FALSE(n->isLoading());
  // The name is refused before any screen comes up, so the player sees nothing of the failed
  // request.
  EXPECT_EQ(FakeLoadingScreen::fadeIns, 0);
  h.RunFrames(3);
  EXPECT_EQ(Scenes::ActiveName(), "A");
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "NoSuchScene"));
}

TEST_F(NavigatorTest, InterfaceWaitsForTheConnectivityCheckOtherScenesDoNot) {
  bool checking = true;
  // The lambda reads the local flag by reference, which lets the test end the check later.
  // TearDown replaces it before another test can call it.
  Navigator::ConnectivityChecking() = [&] { return checking; };
  Navigator* n = withScreen();
  NavigationEventSystem::getInstance();  // the hub's manager hosts the wait
  n->LoadLevel("Interface");
  // Thirty frames are half a second at 60 frames a second, and the request is kept waiting rather
  // than dropped.
  h.RunFrames(30);
  EXPECT_EQ(Scenes::ActiveName(), "A");
  checking = false;
  h.RunUntil([&] { return !n->isLoading(); }, "the load after the check");
  EXPECT_EQ(Scenes::ActiveName(), "Interface");

  checking = true;
  // The check is running again, but a name that merely begins with Interface is not held back.
  EXPECT_TRUE(n->LoadLevel("Interface_Capitol"));
  h.RunUntil([&] { return !n->isLoading(); }, "a load that need not wait", 30);
  EXPECT_EQ(Scenes::ActiveName(), "Interface_Capitol");
}

TEST_F(NavigatorTest, RequestsThroughTheHub) {
  Navigator* n = withScreen();
  auto hubSend = [](Target t, const char* target) {
    NavigationEventSystem::getInstance()->dispatchNavivigationStartEvent(MakeNavigationRequest(t, target));
  };
  // A MAIN request with an empty target is recorded as the current parameters but starts no load.
  hubSend(Target::MAIN, "");
  EXPECT_FALSE(n->isLoading());
  EXPECT_EQ(n->currentNavParam->targetType, Target::MAIN);
  // CAPITOL needs no target: the type alone stands for the scene Interface_Capitol.
  hubSend(Target::CAPITOL, "");
  EXPECT_EQ(n->sceneToLoad(), "Interface_Capitol");
  h.RunUntil([&] { return !n->isLoading(); }, "the chapter screen");
  // The current parameters follow the load, so their type has moved on to COMPLETE once the
  // navigator is idle.
  EXPECT_EQ(n->currentNavParam->type, NavigationEventParams::EventType::COMPLETE);
  // For GAME the target string is itself the scene name.
  hubSend(Target::GAME, "A");
  EXPECT_EQ(n->sceneToLoad(), "A");
}

TEST_F(NavigatorTest, RefusedLoadStillRemovesTheForcedScreen) {
  Navigator* n = withScreen();
  ASSERT_NE(n->ShowLoadingScreenTillNextScene(false, true), nullptr);
  EXPECT_EQ(n->ShowLoadingScreenTillNextScene(false, true), nullptr);  // one at a time
  h.RunFrames(1);
  ASSERT_NE(World::Find("FORCED_LOADING_SCREEN"), nullptr);
  n->LoadLevel("Interface");
  // The load of Interface is already under way, so this one is refused. One frame is then allowed
  // for the forced screen to disappear.
  EXPECT_FALSE(n->LoadLevel("A"));
  h.RunFrames(1);
  EXPECT_EQ(World::Find("FORCED_LOADING_SCREEN"), nullptr);
}

TEST_F(NavigatorTest, WithoutTemplateLoadsAtOnceWithAWarning) {
  Navigator* n = Navigator::getInstance();
  EXPECT_TRUE(n->LoadLevel("Interface"));
  // With no screen to fade there is no loading phase, so the navigator is idle as soon as the call
  // returns. The new scene is checked one frame later.
  EXPECT_FALSE(n->isLoading());
  h.RunFrames(1);
  EXPECT_EQ(Scenes::ActiveName(), "Interface");
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "without it"));
}

}  // namespace
