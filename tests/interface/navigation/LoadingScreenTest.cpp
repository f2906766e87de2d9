/*
 * Runs the loading screen component through whole scene changes in a play harness and checks its
 * fades, its hold on pointer capture and its text. The fixture registers small scenes as JSON text
 * and hands the navigator a screen template, so that a load request brings up a screen the tests
 * then find by object name. Frames are stepped through the harness, which lets the alpha be read
 * at chosen moments. The scene Slow holds a SceneInitMonitor, which keeps the screen covered until
 * the test reports it done.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "PlayHarness.h"
#include "engine/app/CrashReport.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scenes.h"
#include "events/MouseEventProccessor.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"
#include "interface/navigation/SceneInitMonitor.h"

using namespace Engine;
using namespace KivUtils::Interface;
using KivUtils::Events::MouseEventProccessor;

namespace {

// The entry in "characters" is a path from the root object, so the child Kid has to keep its name
// for its renderer to be found.
const char* kScreen = R"({"name": "LoadingScreen", "components": [
    {"type": "SpriteRenderer"}, {"type": "LoadingScreen", "bg": "LoadingScreen", "characters": ["LoadingScreen/Kid"]}],
  "children": [{"name": "Kid", "components": [{"type": "SpriteRenderer"}]}]})";

class LoadingScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("kiv-ls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Paths::OverridePersistentData(dir);
    // The connectivity hook is shared by the whole process: the present function is saved before
    // it is replaced, and TearDown puts it back.
    check = Navigator::ConnectivityChecking();
    Navigator::ConnectivityChecking() = [] { return false; };
    Scenes::RegisterText("Start", R"({"objects": [{"name": "Old"}]})");
    Scenes::RegisterText("Game", R"({"objects": [{"name": "New"}]})");
    Scenes::RegisterText("Interface", R"({"objects": [{"name": "Menu"}]})");
    Scenes::RegisterText("Slow", R"({"objects": [{"name": "M", "components": [{"type": "SceneInitMonitor"}]}]})");
    h.LoadScene("Start");
    Navigator::getInstance()->setLoadingScreenTemplate<LoadingScreen>(ObjectTemplate::FromText("Loading", kScreen));
  }
  void TearDown() override {
    Navigator::ConnectivityChecking() = check;
    Paths::ClearOverrides();
    std::filesystem::remove_all(dir);
  }
  // Searched anew on each call, because the object goes away after the fade-out; null then means
  // that the screen is gone.
  LoadingScreen* screen() {
    SceneObject* o = World::Find("LoadingScreen");
    return o ? o->Get<LoadingScreen>() : nullptr;
  }
  Testing::PlayHarness h;
  std::filesystem::path dir;
  std::function<bool()> check;
};

TEST_F(LoadingScreenTest, FadesInLoadsWaitsForReadinessAndFadesOut) {
  Navigator* n = Navigator::getInstance();
  ASSERT_TRUE(n->LoadLevel("Slow"));
  LoadingScreen* s = screen();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(MouseEventProccessor::Instance()->captureEvents());
  EXPECT_FLOAT_EQ(s->bg->color.a, 0);
  h.RunSeconds(0.25);
  EXPECT_NEAR(s->bg->color.a, 0.5, 0.05);  // linear
  // The old scene stays active while the screen is only half opaque, so the change is never seen.
  EXPECT_EQ(Scenes::ActiveName(), "Start");
  // With the first 0.25 s this makes 0.55 s, just past a fade of half a second.
  h.RunSeconds(0.3);
  h.RunUntil([] { return Scenes::ActiveName() == "Slow"; }, "the new scene");
  // The new scene has a monitor that is not ready: the screen stays covered.
  h.RunSeconds(2);
  // Two seconds are four times the fade, so a screen that ignored the monitor would have gone by
  // now.
  ASSERT_NE(screen(), nullptr);
  EXPECT_FLOAT_EQ(screen()->bg->color.a, 1);
  EXPECT_TRUE(n->isLoading());
  SceneInitMonitor::Instance()->InitDone();
  h.RunSeconds(0.6);
  EXPECT_EQ(screen(), nullptr);
  EXPECT_FALSE(n->isLoading());
  EXPECT_TRUE(MouseEventProccessor::Instance()->captureEvents());
  EXPECT_EQ(CrashReport::GetMetadata("LOADED_SCENE"), "Slow");
}

TEST_F(LoadingScreenTest, ArrivingInTheMainInterfaceLeavesPointerCaptureAlone) {
  Navigator* n = Navigator::getInstance();
  n->LoadLevel("Interface");
  h.RunUntil([&] { return Scenes::ActiveName() == "Interface"; }, "the menu");
  // Capture is switched off while the load is still ending. A fade-out that switched it on again,
  // as the one into Slow does, would fail the last check.
  MouseEventProccessor::Instance()->captureEvents(false);
  h.RunUntil([&] { return !n->isLoading(); }, "the fade-out");
  EXPECT_FALSE(MouseEventProccessor::Instance()->captureEvents());
}

TEST_F(LoadingScreenTest, TextFollowsTheFadesAndForcedScreensAreOpaque) {
  Navigator* n = Navigator::getInstance();
  // The second argument makes the screen opaque at once; with false, further down, it fades in.
  ILoadingScreen* forced = n->ShowLoadingScreenTillNextScene(true, true);
  ASSERT_NE(forced, nullptr);
  auto* s = dynamic_cast<LoadingScreen*>(forced);
  ASSERT_NE(s->_textMesh.Get(), nullptr);
  EXPECT_EQ(s->_textMesh->sortingLayerName, s->bg->sortingLayerName);
  EXPECT_FLOAT_EQ(s->bg->color.a, 1);
  EXPECT_FLOAT_EQ(s->characters[0]->color.a, 1);
  EXPECT_EQ(s->Object().Name(), "FORCED_LOADING_SCREEN");
  h.RunSeconds(1);
  EXPECT_NE(World::Find("FORCED_LOADING_SCREEN"), nullptr);  // stays until the next load
  n->LoadLevel("Game");
  h.RunUntil([&] { return !n->isLoading(); }, "the load");
  EXPECT_EQ(World::Find("FORCED_LOADING_SCREEN"), nullptr);
  // A fading screen's text starts transparent and fades in with it.
  auto* fading = dynamic_cast<LoadingScreen*>(n->ShowLoadingScreenTillNextScene(true, false));
  ASSERT_NE(fading, nullptr);
  EXPECT_FLOAT_EQ(fading->_textMesh->color.a, 0);
  h.RunSeconds(0.55);
  EXPECT_FLOAT_EQ(fading->_textMesh->color.a, 1);
  EXPECT_EQ(fading->_textMesh->text, "Vă rugăm să așteptați!\nSe verifică fișierele...");
}

TEST_F(LoadingScreenTest, ATextWithoutAnyRendererToFollowIsRefused) {
  // The bare object has no renderer from which the text could take its sorting layer.
  auto* o = World::Create("Bare");
  auto* s = o->Add<LoadingScreen>();
  EXPECT_THROW(s->ShowLoadingText(), std::runtime_error);
}

}  // namespace
