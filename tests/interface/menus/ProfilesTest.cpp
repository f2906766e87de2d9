#include <filesystem>
#include <fstream>

#include "../../engine/render/RenderTestSupport.h"
#include "MenuScenes.h"
#include "data/SettingsFactory.h"
#include "data/io/AndroidSaveFileIO.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/Canvas.h"
#include "events/MouseEventProccessor.h"
#include "interface/MainInterface.h"
#include "interface/ParentGate.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "interface/profiles/ChildProfiles.h"
#include "interface/profiles/ChildrenBar.h"
#include "interface/profiles/PlayTime.h"
#include "interface/profiles/ProfileScreen.h"
#include "interface/scoring/ScoreKeeper.h"
#include "logging/KIVLogger.h"
#include "logging/online/InternalOnlineLogger.h"
#include "logging/online/OnlineLogger.h"
#include "logging/online/OnlineLoggerSettings.h"

using namespace Engine;
using namespace KivUtils;
using namespace KivUtils::Interface;

namespace KivTest {
namespace {

// The real home screen of the content folder, with its children's bar and screens.
class Profiles : public MenuTest {
 protected:
  void SetUp() override {
    const std::filesystem::path assets(KIV_ASSETS_DIR);
    if (!std::filesystem::exists(assets / "scenes" / "Interface.scene.json") ||
        !std::filesystem::exists(assets / "Atlases" / "Interface.atlas.json"))
      GTEST_SKIP() << "content not built";
    MenuTest::SetUp();
    window = std::make_unique<Testing::HiddenWindow>(1280, 720);
    FrameRenderer::Install();
    Paths::OverrideAssets(KIV_ASSETS_DIR);
    for (const char* s : {"Interface", "Intro", "Interface_Capitol"}) Scenes::Unregister(s);
    Navigator::getInstance()->setLoadingScreenTemplate<LoadingScreen>(ObjectTemplate::Find("LoadingScreen"));
  }
  void TearDown() override {
    MenuTest::TearDown();
    window.reset();
    Paths::ClearOverrides();
  }
  // The home screen as a child sees it after the first run.
  void menu() {
    ChildProfiles::Instance().FinishFirstRun();
    OpenMenu();
  }
  // As after a restart of the app: every store reads its files again.
  void restart() {
    PlayTime::ResetForTests();
    ChildProfiles::ResetForTests();
    ScoreKeeper::CleanUp();
    RestartSettings();
  }
  // Both stored copies of a save file made unreadable.
  void damage(const std::string& name) {
    std::ofstream(Data::IO::AndroidSaveFileIO::PathOf(name), std::ios::trunc) << "not a save file";
    Preferences::SetString(name, "%%%");
    Preferences::Save();
  }
  int stars(const std::string& game) { return ChildrenBar::StarsShown(*World::FindPath("Games/" + game)); }
  ProfileScreen* screen() { return World::FindComponent<ProfileScreen>(true); }
  // Three children: the first unnamed, then Ana (dog) and Radu (fox), with their own results.
  void threeChildren() {
    ChildProfiles& p = ChildProfiles::Instance();
    ScoreKeeper::KeepResult("cap1game2", 100);
    ASSERT_TRUE(p.Select(p.Add("Ana", "Dog")));
    ScoreKeeper::KeepResult("cap1game2", 60);
    ScoreKeeper::KeepResult("cap1game3", 20);
    ASSERT_TRUE(p.Select(p.Add("Radu", "Fox")));
    ASSERT_TRUE(p.Select(ChildProfiles::FIRST_ID));
  }
  std::unique_ptr<Testing::HiddenWindow> window;
};

TEST_F(Profiles, TheFirstRunAsksWhoPlaysAndAParentTypesTheNames) {
  Data::SettingsFactory::Settings()->playedIntro(true);
  Navigator::getInstance()->LoadLevel("Interface");
  ASSERT_TRUE(Reach("Interface"));
  h.RunFrames(2);
  ASSERT_TRUE(screen()->IsShown()) << "the first run shows the children's screen";
  EXPECT_FALSE(WorldCapture()) << "the menu behind it takes no taps";
  ASSERT_EQ(ChildProfiles::Instance().Children().size(), 1u) << "one unnamed child by default";
  EXPECT_FALSE(World::FindPath("ProfileScreen/Panel/Card2/Picture")->ActiveSelf());

  // A second child with an animal of their own; the child taps it alone.
  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Card2/Add"));
  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Animals/Rabbit"));
  // The name is for a parent: the gate first, then the letters.
  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Card2/Name"));
  EXPECT_FALSE(screen()->KeyboardShown());
  ASSERT_TRUE(AnswerGate());
  ASSERT_TRUE(screen()->KeyboardShown());
  for (const char* key : {"Key_I", "Key_O", "Key_A", "Key_N", "Key_A", "Key_-", "Key_Ș", "Key_T", "Key_E", "Key_F"})
    ASSERT_TRUE(h.TapObject(std::string("ProfileScreen/Keyboard/") + key));
  ASSERT_TRUE(h.TapObject("ProfileScreen/Keyboard/Erase"));
  ASSERT_TRUE(h.TapObject("ProfileScreen/Keyboard/Ok"));
  EXPECT_FALSE(screen()->KeyboardShown());

  // A third one typed on a desktop keyboard, without asking the gate again.
  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Card3/Add"));
  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Card3/Name"));
  ASSERT_TRUE(screen()->KeyboardShown()) << "the parent is still there";
  h.TypeText("Radu");
  h.RunFrames(1);
  ASSERT_TRUE(h.TapObject("ProfileScreen/Keyboard/Ok"));

  const auto& children = ChildProfiles::Instance().Children();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[1].name, "Ioana-Ște");
  EXPECT_EQ(children[1].animal, "Rabbit");
  EXPECT_EQ(children[2].name, "Radu");
  EXPECT_NE(children[2].animal, children[1].animal) << "a new child gets an animal nobody has";
  EXPECT_NE(World::FindPath("ProfileScreen/Panel/Card2/Name/Label")->Get<TextLabel>()->text.find("Ioana-Ște"),
            std::string::npos);

  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Done"));
  h.RunFrames(3);
  EXPECT_FALSE(screen()->IsShown());
  EXPECT_TRUE(WorldCapture());
  EXPECT_TRUE(World::FindPath("Children/Child3")) << "the menu shows the three children";

  restart();
  EXPECT_TRUE(ChildProfiles::Instance().FirstRunDone());
  ASSERT_EQ(ChildProfiles::Instance().Children().size(), 3u);
  EXPECT_EQ(ChildProfiles::Instance().Children()[1].name, "Ioana-Ște");
  Navigator::getInstance()->LoadLevel("Interface");
  ASSERT_TRUE(Reach("Interface"));
  h.RunFrames(2);
  EXPECT_FALSE(screen()->IsShown()) << "asked once";
}

TEST_F(Profiles, SkippingTheFirstRunKeepsOneUnnamedChild) {
  Data::SettingsFactory::Settings()->playedIntro(true);
  Navigator::getInstance()->LoadLevel("Interface");
  ASSERT_TRUE(Reach("Interface"));
  h.RunFrames(2);
  ASSERT_TRUE(screen()->IsShown());
  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Skip"));
  h.RunFrames(3);
  EXPECT_FALSE(screen()->IsShown());
  EXPECT_TRUE(WorldCapture());
  ASSERT_EQ(ChildProfiles::Instance().Children().size(), 1u);
  EXPECT_EQ(ChildProfiles::Instance().Current().id, "default") << "the scores of a single player carry on";
  EXPECT_EQ(ScoreKeeper::getInstance().profileName, "default");
  EXPECT_FALSE(World::FindPath("Children/Child1")) << "no switching with a single child";
  restart();
  EXPECT_TRUE(ChildProfiles::Instance().FirstRunDone());
}

TEST_F(Profiles, OneTapOnAnAnimalSwitchesChildAndEachChildsStarsShow) {
  threeChildren();
  menu();
  // Star levels: 100 three stars, 60 two, 20 one; a game never played shows none.
  const struct {
    const char* child;
    int game2, game3;
  } table[] = {{"Child1", 3, -1}, {"Child2", 2, 1}, {"Child3", -1, -1}, {"Child1", 3, -1}};
  for (const auto& row : table) {
    ASSERT_TRUE(h.TapObject(std::string("Children/") + row.child)) << row.child;
    h.RunFrames(2);
    EXPECT_FALSE(World::FindComponent<ParentGate>(true)->IsShown()) << "behind nothing";
    EXPECT_TRUE(WorldCapture());
    const auto index = static_cast<std::size_t>(row.child[5] - '1');
    EXPECT_EQ(ChildProfiles::Instance().Current().id, ChildProfiles::Instance().Children()[index].id);
    EXPECT_EQ(ScoreKeeper::getInstance().profileName, ChildProfiles::Instance().Current().id);
    EXPECT_EQ(stars("cap1game2"), row.game2) << row.child;
    EXPECT_EQ(stars("cap1game3"), row.game3) << row.child;
    EXPECT_TRUE(World::FindPath(std::string("Children/") + row.child + "/Playing")) << "the one who plays is marked";
  }
  // A result goes to the child who plays now.
  ASSERT_TRUE(h.TapObject("Children/Child3"));
  h.RunFrames(2);
  ScoreKeeper::KeepResult("cap1game4", 80);
  EXPECT_EQ(ScoreKeeper::createInstance("default", true).getScore("cap1game4"), 0.0f);
}

TEST_F(Profiles, StarsAndTheChildWhoPlaysAreKeptAcrossARestart) {
  threeChildren();
  ChildProfiles::Instance().Select(ChildProfiles::Instance().Children()[1].id);
  restart();
  menu();
  EXPECT_EQ(ChildProfiles::Instance().Current().name, "Ana");
  EXPECT_EQ(stars("cap1game2"), 2);
  EXPECT_EQ(stars("cap1game3"), 1);
  ASSERT_TRUE(h.TapObject("Children/Child1"));
  h.RunFrames(2);
  EXPECT_EQ(stars("cap1game2"), 3);
  EXPECT_EQ(stars("cap1game3"), -1);
}

TEST_F(Profiles, ADamagedFileIsLoggedAndTouchesNoOtherChild) {
  threeChildren();
  const std::string ana = ChildProfiles::Instance().Children()[1].id;
  // One child's score file: that child starts again, the others keep theirs.
  restart();
  damage(ScoreKeeper::FileName(ana));
  h.Log().Clear();
  ChildProfiles::Instance().Select(ana);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 1u);
  EXPECT_EQ(ScoreKeeper::getInstance().getScore("cap1game2"), 0.0f);
  ChildProfiles::Instance().Select(ChildProfiles::FIRST_ID);
  EXPECT_EQ(ScoreKeeper::getInstance().getScore("cap1game2"), 100.0f);

  // The list of children itself: each child comes back by the file of their stars, unnamed,
  // and the first-run screen asks for the names again.
  ChildProfiles::Instance().Select(ana);
  ScoreKeeper::KeepResult("cap1game3", 90);
  restart();
  damage(ChildProfiles::FILE_NAME);
  h.Log().Clear();
  const auto& children = ChildProfiles::Instance().Children();
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "The list of children could not be read; the children's stars are kept and their names must be given again."));
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[1].id, ana);
  EXPECT_TRUE(children[1].name.empty());
  EXPECT_FALSE(ChildProfiles::Instance().FirstRunDone());
  ChildProfiles::Instance().Select(ana);
  EXPECT_EQ(ScoreKeeper::getInstance().getScore("cap1game3"), 90.0f);
  ChildProfiles::Instance().Select(ChildProfiles::FIRST_ID);
  EXPECT_EQ(ScoreKeeper::getInstance().getScore("cap1game2"), 100.0f);
}

TEST_F(Profiles, NoNameReachesTheOnlineLogNorAnyFileInPlainText) {
  using namespace KivUtils::Common::Logging;
  // The online channel as the app sets it up, without keys: it never sends, so nothing leaves.
  Online::OnlineLoggerSettings::Override(Online::OnlineLoggerSettings{});
  KIVLogger::Shutdown();
  KIVLogger::Init();
  Online::OnlineLogger::InternalLoggerInitialized = false;
  Online::OnlineLogger::InitializeInternalLogger();
  auto online = std::make_shared<Online::OnlineLogger>();
  KIVLogger::RegisterLogger(online);

  // A whole life of profiles: named, switched, played, damaged, cleared.
  threeChildren();
  ChildProfiles::Instance().Update(ChildProfiles::FIRST_ID, "Ilinca", "Bear");
  menu();
  ASSERT_TRUE(h.TapObject("Children/Child2"));
  h.RunFrames(2);
  ScoreKeeper::KeepResult("cap1game6", 75);
  PlayTime::Instance().Add(ChildProfiles::Instance().Current().id, 42);
  restart();
  damage(ScoreKeeper::FileName(ChildProfiles::Instance().Children()[2].id));
  damage(ChildProfiles::FILE_NAME);
  ChildProfiles::Instance().Select("child3");
  ChildProfiles::Instance().Update("child2", "Ana", "Dog");
  ChildProfiles::Instance().ClearProgress("child2");
  PlayTime::Instance().Flush();
  KIVLogger::RemoveLogger(online);
  KIVLogger::Shutdown();

  std::string everything;
  for (const auto& m : h.Log().Messages()) everything += m.text + "\n" + m.stackTrace + "\n";
  if (auto* logger = Online::InternalOnlineLogger::Instance()) {
    std::lock_guard lock(logger->UnsentLock);
    for (const auto& record : logger->Unsent) everything += record.message + "\n" + record.stackTrace + "\n";
  }
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folders.Root())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    everything += std::string((std::istreambuf_iterator<char>(in)), {});
    ++files;
  }
  EXPECT_GE(files, 5);  // the log file, the list, the children's stars and minutes
  EXPECT_NE(everything.find("could not be read"), std::string::npos) << "the damage was logged";
  for (const char* name : {"Ilinca", "Ana", "Radu"}) EXPECT_EQ(everything.find(name), std::string::npos) << name;
  Online::InternalOnlineLogger::ResetForTests();
  Online::OnlineLogger::InternalLoggerInitialized = false;
  Online::OnlineLoggerSettings::Override(std::nullopt);
}

}  // namespace
}  // namespace KivTest
