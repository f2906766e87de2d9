#include <filesystem>

#include "MenuScenes.h"
#include "app/LanguageProvider.h"
#include "engine/app/CrashReport.h"
#include "engine/core/World.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Scenes.h"
#include "engine/text/TextLabel.h"
#include "interface/MessageBox.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"

using namespace Engine;
using namespace KivUtils;
using namespace KivUtils::Interface;

namespace KivTest {
namespace {

// Scene files that exist but cannot become a scene: broken JSON, and JSON the builder refuses.
const char* const kBroken[] = {
    R"({"objects": [{"name": "Half")",
    R"({"objects": [{"name": "X", "components": [{"type": "NoSuchComponent"}]}]})",
};

std::string text(const char* key) { return Common::LanguageProvider::currentLanguage().getText(key); }

class FailedLoad : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // The real message box, for scenes that do not carry one of their own.
    std::filesystem::create_directories(emptyAssets.Path() / "templates");
    std::filesystem::copy_file(std::filesystem::path(KIV_CONTENT_DIR) / "templates" / "MessageBox.template.json",
                               emptyAssets.Path() / "templates" / "MessageBox.template.json",
                               std::filesystem::copy_options::overwrite_existing);
  }
  MessageBox* shownBox() {
    for (MessageBox* b : World::FindComponents<MessageBox>(true))
      if (b->IsShown()) return b;
    return nullptr;
  }
  std::string boxText(MessageBox* box) { return box->textField.Get() ? box->textField.Get()->text : ""; }
  bool idle() {
    return h.RunUntil([] { return !Navigator::getInstance()->isLoading(); }, "the navigator to give up the load");
  }
};

TEST_F(FailedLoad, FromTheMenuTheBoxTellsTheChildStaysAndTheMenuStillWorks) {
  for (const char* broken : kBroken) {
    SCOPED_TRACE(broken);
    Scenes::RegisterText("Intro", broken);
    OpenMenu();
    int completes = 0;
    NavigationEventSystem::getInstance()->NavigationCompleteEvent.Subscribe([&](NavigationEventParamsRef) { ++completes; });
    h.Tap(ScreenOf(kGameAt));  // the game button goes through the introduction
    ASSERT_EQ(Navigator::getInstance()->sceneToLoad(), "Intro");
    ASSERT_TRUE(idle());
    EXPECT_EQ(Scenes::ActiveName(), "Interface");
    EXPECT_EQ(World::Find("LoadingScreen"), nullptr);
    EXPECT_EQ(completes, 0) << "a failed load is not reported as done";
    EXPECT_NE(CrashReport::GetMetadata("LOADED_SCENE"), "Intro");
    EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Could not load level Intro"));
    MessageBox* box = shownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(boxText(box), text("SCENE_LOAD_FAILED"));
    EXPECT_FALSE(WorldCapture()) << "the menu waits behind the box";

    ASSERT_TRUE(h.TapObject("MessageBox/Ok"));
    h.RunFrames(2);
    EXPECT_EQ(shownBox(), nullptr);
    EXPECT_TRUE(WorldCapture());
    EXPECT_EQ(Scenes::ActiveName(), "Interface");
    h.Tap(ScreenOf(kChapterAt));
    EXPECT_TRUE(Reach("Interface_Capitol")) << "another scene loads after the failed one";
  }
}

// Scenes that go on by themselves (start-up, players, framing scenes) would leave the child on a
// frame with no way on: after the box the menu opens; without the menu the app says so and closes.
struct OnTheWay {
  const char* broken;
  const char* message;
  bool menuAfter;
};
void PrintTo(const OnTheWay& c, std::ostream* os) { *os << c.broken; }

class FailedLoadOnTheWay : public FailedLoad, public ::testing::WithParamInterface<OnTheWay> {};

TEST_P(FailedLoadOnTheWay, TheChildReachesTheMenuOrAClearEnd) {
  const OnTheWay& c = GetParam();
  Scenes::RegisterText(c.broken, kBroken[0]);
  // "Empty" stands for the start-up scene: no previous scene to stay on.
  ASSERT_TRUE(Navigator::getInstance()->LoadLevel(c.broken));
  ASSERT_TRUE(idle());
  EXPECT_EQ(Scenes::ActiveName(), "Empty");
  MessageBox* box = shownBox();
  ASSERT_NE(box, nullptr) << "the box comes from its template in a scene without one";
  EXPECT_EQ(boxText(box), text(c.message));
  EXPECT_FALSE(Loop::QuitRequested());
  ASSERT_TRUE(h.TapObject("MessageBox/Panel/Ok"));
  if (c.menuAfter) {
    EXPECT_TRUE(Reach("Interface"));
    EXPECT_FALSE(Loop::QuitRequested());
  } else {
    h.RunFrames(2);
    EXPECT_TRUE(Loop::QuitRequested());
    EXPECT_EQ(Scenes::ActiveName(), "Empty");
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, FailedLoadOnTheWay,
                         ::testing::Values(OnTheWay{"VideoPlayer", "SCENE_LOAD_FAILED", true},
                                           OnTheWay{"Interface", "MENU_LOAD_FAILED", false}),
                         [](const auto& p) { return std::string(p.param.broken); });

}  // namespace
}  // namespace KivTest
