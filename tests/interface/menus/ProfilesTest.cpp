/*
 * Plays the content folder's real home screen as a family would: children are added and named,
 * switch places, earn stars and use up their daily minutes, and a parent looks on from behind the
 * gate. The fixture starts from MenuTest, then replaces its stand-alone scenes with the real ones.
 * The list of children, the stars, the minutes and the settings live in separate stores that are
 * kept in memory and in files, so restart() drops the memory to prove what was saved. Time of day
 * comes from a replaceable clock, while play time passes by running frames. The screen time tests
 * add the tracker and a one-minute game, and the last test searches the logs and files for the
 * children's names.
 */
#include <filesystem>
#include <fstream>

#include "../../engine/render/RenderTestSupport.h"
#include "MenuScenes.h"
#include "app/CustomMainGameScript.h"
#include "app/GameSettings.h"
#include "app/VoiceCaptions.h"
#include "data/SettingsFactory.h"
#include "engine/scene/ComponentRegistry.h"
#include "sound/SoundManager.h"
#include "data/io/AndroidSaveFileIO.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/Canvas.h"
#include "events/MouseEventProccessor.h"
#include "interface/MainInterface.h"
#include "interface/MessageBox.h"
#include "interface/ParentGate.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "interface/profiles/ChildProfiles.h"
#include "interface/profiles/ChildrenBar.h"
#include "interface/profiles/ParentView.h"
#include "interface/profiles/PlayTime.h"
#include "interface/profiles/PlayTimeTracker.h"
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
// A game that takes a minute of play, then is won.
class MinuteGame : public CustomMainGameScript {
 protected:
  // Sixty seconds is long enough for a limit with half a minute left to run out in the middle of
  // the game.
  void OnStart() override { CallAfter(60, [this] { Die(); }); }
};
}  // namespace KivTest
// Registered so that a scene text can name the component as "MinuteGame".
KIV_COMPONENT(KivTest::MinuteGame);

namespace KivTest {
namespace {

// The real home screen of the content folder, with its children's bar and screens.
class Profiles : public MenuTest {
 protected:
  void SetUp() override {
    const std::filesystem::path assets(KIV_ASSETS_DIR);
    // Without the built content there is nothing to play, so the tests are skipped and not failed.
    if (!std::filesystem::exists(assets / "scenes" / "Interface.scene.json") ||
        !std::filesystem::exists(assets / "Atlases" / "Interface.atlas.json"))
      GTEST_SKIP() << "content not built";
    MenuTest::SetUp();
    window = std::make_unique<Testing::HiddenWindow>(1280, 720);
    FrameRenderer::Install();
    Paths::OverrideAssets(KIV_ASSETS_DIR);
    // MenuTest::SetUp() registered small scenes under these names. They must go, or loading
    // "Interface" would give the test's home screen and not the one in the assets folder.
    for (const char* s : {"Interface", "Intro", "Interface_Capitol"}) Scenes::Unregister(s);
    // Looked up after the assets folder has been set, since the template is part of the content.
    Navigator::getInstance()->setLoadingScreenTemplate<LoadingScreen>(ObjectTemplate::Find("LoadingScreen"));
  }
  void TearDown() override {
    // The reverse of SetUp(): the scenes are taken down while the window still exists, and the
    // assets path is given back last.
    MenuTest::TearDown();
    window.reset();
    Paths::ClearOverrides();
  }
  // The home screen as a child sees it after the first run.
  void menu() {
    // Must come before the menu opens; with the first run still pending, the children's screen
    // would cover the menu.
    ChildProfiles::Instance().FinishFirstRun();
    OpenMenu();
  }
  // As after a restart of the app: every store reads its files again.
  void restart() {
    // All four stores are dropped together. One left in memory could answer from there and hide
    // that its data had not been saved. References into the old list of children must not be used
    // afterwards, so the tests copy an id before calling this.
    PlayTime::ResetForTests();
    ChildProfiles::ResetForTests();
    ScoreKeeper::CleanUp();
    RestartSettings();
  }
  // Both stored copies of a save file made unreadable.
  void damage(const std::string& name) {
    // The stream is a temporary, closed at the end of this statement, so the bad content is on
    // disk before anything reads it.
    std::ofstream(Data::IO::AndroidSaveFileIO::PathOf(name), std::ios::trunc) << "not a save file";
    Preferences::SetString(name, "%%%");
    Preferences::Save();
  }
  // Gives 1 to 3 for a game with stars and -1 for a game that shows none.
  int stars(const std::string& game) { return ChildrenBar::StarsShown(*World::FindPath("Games/" + game)); }
  // Looked up anew on each call, because loading the home screen again makes another one.
  ProfileScreen* screen() { return World::FindComponent<ProfileScreen>(true); }
  // Three children: the first unnamed, then Ana (dog) and Radu (fox), with their own results.
  void threeChildren() {
    // KeepResult() writes for the child selected at that moment, so the order of calls decides who
    // owns which result: the first child has 100 in one game, Ana 60 and 20 in two, Radu nothing.
    // The first child is selected again at the end.
    ChildProfiles& p = ChildProfiles::Instance();
    ScoreKeeper::KeepResult("cap1game2", 100);
    ASSERT_TRUE(p.Select(p.Add("Ana", "Dog")));
    ScoreKeeper::KeepResult("cap1game2", 60);
    ScoreKeeper::KeepResult("cap1game3", 20);
    ASSERT_TRUE(p.Select(p.Add("Radu", "Fox")));
    ASSERT_TRUE(p.Select(ChildProfiles::FIRST_ID));
  }
  // A fixed wall clock: 15 March 2026, 10:00 local time, plus some days.
  static std::time_t at(int dayOfMarch, int hour = 10) {
    std::tm t{};
    // Years count from 1900 and months from 0, so 126 and 2 mean March 2026. The -1 below lets
    // mktime() find out whether daylight saving time applies.
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = dayOfMarch;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    return std::mktime(&t);
  }
  void setClock(std::time_t t) {
    now = t;
    // The function reads the member on each call, so a later setClock() moves the time for code
    // that already uses the clock.
    PlayTime::Clock() = [this] { return now; };
  }
  // Minutes a child played on given days, as stored by earlier runs.
  void storeMinutes(const std::string& child, const std::vector<std::pair<std::string, float>>& days) {
    Data::SaveFile f("KIV", PlayTime::FileName(child), true);
    // The file holds seconds under the day's date: 12 minutes are stored as 720. Callers that
    // restart() afterwards make PlayTime read them afresh.
    for (const auto& [day, minutes] : days) f[day] = minutes * 60;
    f.Flush();
  }
  std::string text(const std::string& path) { return World::FindPath(path)->Get<TextLabel>()->text; }
  void openParentView() {
    ASSERT_TRUE(h.TapObject("Parents"));
    ASSERT_TRUE(AnswerGate());
    h.RunFrames(1);
    ASSERT_TRUE(World::FindComponent<ParentView>(true)->IsShown());
  }
  bool answerBox(const char* button) {
    // A box that is not showing gives false, which tells a question that did not come from an
    // answer that was not taken.
    if (!World::FindComponent<MessageBox>(true)->IsShown()) return false;
    const bool tapped = h.TapObject(std::string("MessageBox/Panel/") + button);
    // The answer is delivered a frame after the tap, and a follow-up question may open in response
    // to it.
    h.RunFrames(2);
    return tapped;
  }
  // A line of the voice layer plays now.
  static bool speaking(const std::string& clip) {
    auto sm = Sound::SoundManager::getInstance();
    for (const auto& c : sm->getLayerByName(Sound::SoundManager::VOICE)->getSoundList())
      if (c->Name() == clip && sm->IsPlaying(c)) return true;
    return false;
  }
  std::unique_ptr<Testing::HiddenWindow> window;
  std::time_t now = 0;
  // Taken while the fixture is constructed, before a test can call setClock(). The destructor puts
  // it back, because the clock is shared by the whole program and the replacement refers to this
  // fixture.
  std::function<std::time_t()> realClock = PlayTime::Clock();
  ~Profiles() override { PlayTime::Clock() = realClock; }
};

TEST_F(Profiles, TheFirstRunAsksWhoPlaysAndAParentTypesTheNames) {
  // The introduction counts as seen, but menu() is not used here: it would finish the first run,
  // which is what this test is about.
  Data::SettingsFactory::Settings()->playedIntro(true);
  Navigator::getInstance()->LoadLevel("Interface");
  ASSERT_TRUE(Reach("Interface"));
  h.RunFrames(2);
  ASSERT_TRUE(screen()->IsShown()) << "the first run shows the children's screen";
  EXPECT_FALSE(WorldCapture()) << "the menu behind it takes no taps";
  EXPECT_TRUE(speaking("whoplays")) << "a child who cannot read the title hears it";
  EXPECT_EQ(VoiceCaptions::Read()["whoplays"], "Cine se joacă? Alege-ți un animal!");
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
  // The keys spell "Ioana-Ștef": capitals stay at the start and after the hyphen, the other
  // letters turn small. Erase then takes off the last letter and leaves "Ioana-Ște".
  for (const char* key : {"Key_I", "Key_O", "Key_A", "Key_N", "Key_A", "Key_-", "Key_Ș", "Key_T", "Key_E", "Key_F"})
    ASSERT_TRUE(h.TapObject(std::string("ProfileScreen/Keyboard/") + key));
  ASSERT_TRUE(h.TapObject("ProfileScreen/Keyboard/Erase"));
  ASSERT_TRUE(h.TapObject("ProfileScreen/Keyboard/Ok"));
  EXPECT_FALSE(screen()->KeyboardShown());

  // A third one typed on a desktop keyboard, without asking the gate again.
  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Card3/Add"));
  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Card3/Name"));
  ASSERT_TRUE(screen()->KeyboardShown()) << "the parent is still there";
  // Letters from a real keyboard go into the same name field as the keys on the screen.
  h.TypeText("Radu");
  h.RunFrames(1);
  ASSERT_TRUE(h.TapObject("ProfileScreen/Keyboard/Ok"));

  const auto& children = ChildProfiles::Instance().Children();
  // Stops the test here if the number is wrong, since the lines below index into the list.
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[1].name, "Ioana-Ște");
  EXPECT_EQ(children[1].animal, "Rabbit");
  EXPECT_EQ(children[2].name, "Radu");
  EXPECT_NE(children[2].animal, children[1].animal) << "a new child gets an animal nobody has";
  // Searched for and not compared, so the label may carry more than the bare name.
  EXPECT_NE(World::FindPath("ProfileScreen/Panel/Card2/Name/Label")->Get<TextLabel>()->text.find("Ioana-Ște"),
            std::string::npos);

  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Done"));
  h.RunFrames(3);
  EXPECT_FALSE(screen()->IsShown());
  EXPECT_TRUE(WorldCapture());
  EXPECT_TRUE(World::FindPath("Children/Child3")) << "the menu shows the three children";

  restart();
  EXPECT_TRUE(ChildProfiles::Instance().FirstRunDone());
  // The list is asked for again because the reference above belongs to the store from before the
  // restart.
  ASSERT_EQ(ChildProfiles::Instance().Children().size(), 3u);
  EXPECT_EQ(ChildProfiles::Instance().Children()[1].name, "Ioana-Ște");
  // Loaded directly and not through menu(), which would finish the first run itself and so hide a
  // flag that had not been saved.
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
  // The score keeper must follow the child who plays; "default" is the id of the first child.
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
    // Stars expected for the two games; -1 stands for none shown.
    int game2, game3;
  } table[] = {{"Child1", 3, -1}, {"Child2", 2, 1}, {"Child3", -1, -1}, {"Child1", 3, -1}};
  // The last row returns to the first child, so stars left over from another child would be
  // noticed.
  for (const auto& row : table) {
    ASSERT_TRUE(h.TapObject(std::string("Children/") + row.child)) << row.child;
    h.RunFrames(2);
    EXPECT_FALSE(World::FindComponent<ParentGate>(true)->IsShown()) << "behind nothing";
    EXPECT_TRUE(WorldCapture());
    // The sixth character is the child's number: "Child2" gives '2' - '1' = 1, the index in the
    // list.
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
  // Opens the first child's scores on their own, beside the current keeper, to see that Radu's 80
  // did not land there.
  EXPECT_EQ(ScoreKeeper::createInstance("default", true).getScore("cap1game4"), 0.0f);
}

TEST_F(Profiles, StarsAndTheChildWhoPlaysAreKeptAcrossARestart) {
  threeChildren();
  // Ana is selected before the restart, so finding her afterwards shows that the choice itself is
  // stored and not just the results.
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
  // Done after the restart, so that the scores have to come from the damaged copies and not from
  // memory.
  damage(ScoreKeeper::FileName(ana));
  // Emptied so that the count below covers this one read: one damaged file gives one error.
  h.Log().Clear();
  ChildProfiles::Instance().Select(ana);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 1u);
  EXPECT_EQ(ScoreKeeper::getInstance().getScore("cap1game2"), 0.0f);
  ChildProfiles::Instance().Select(ChildProfiles::FIRST_ID);
  EXPECT_EQ(ScoreKeeper::getInstance().getScore("cap1game2"), 100.0f);

  // The list of children itself: each child comes back by the file of their stars, unnamed,
  // and the first-run screen asks for the names again.
  ChildProfiles::Instance().Select(ana);
  // Ana's store works again after the damage, and this new result must survive the loss of the
  // list that follows.
  ScoreKeeper::KeepResult("cap1game3", 90);
  restart();
  damage(ChildProfiles::FILE_NAME);
  h.Log().Clear();
  const auto& children = ChildProfiles::Instance().Children();
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "The list of children could not be read; the children's stars are kept and their names must be given again."));
  // Radu comes back too, although he has no result yet.
  ASSERT_EQ(children.size(), 3u);
  // The order is kept as well, so an unnamed child still has the same place on the screen.
  EXPECT_EQ(children[1].id, ana);
  EXPECT_TRUE(children[1].name.empty());
  EXPECT_FALSE(ChildProfiles::Instance().FirstRunDone());
  ChildProfiles::Instance().Select(ana);
  EXPECT_EQ(ScoreKeeper::getInstance().getScore("cap1game3"), 90.0f);
  ChildProfiles::Instance().Select(ChildProfiles::FIRST_ID);
  EXPECT_EQ(ScoreKeeper::getInstance().getScore("cap1game2"), 100.0f);
}

TEST_F(Profiles, TheParentViewShowsEachChildsGamesStarsAndMinutesOfTwoWeeks) {
  // Set before anything else, since "today" decides which days the chart covers.
  setClock(at(15));
  threeChildren();
  const std::string ana = ChildProfiles::Instance().Children()[1].id;
  // Today, three days ago, thirteen days ago (the first bar), fourteen (too old to show).
  storeMinutes(ana, {{"2026-03-15", 12}, {"2026-03-12", 30.4f}, {"2026-03-02", 5}, {"2026-03-01", 99}});
  storeMinutes(ChildProfiles::FIRST_ID, {{"2026-03-14", 7}});
  restart();
  menu();
  openParentView();
  EXPECT_NE(text("ParentView/Panel/Summary").find("Copilul 1</b>: 1 joc jucat, 3 stele"), std::string::npos)
      << "the one who plays first; an unnamed child by place";

  ASSERT_TRUE(h.TapObject("ParentView/Panel/Child2"));
  // Ana's 60 gives two stars and her 20 gives one, three in all from two games.
  EXPECT_NE(text("ParentView/Panel/Summary").find("Ana</b>: 2 jocuri jucate, 3 stele"), std::string::npos);
  const ParentView::Summary s = ParentView::Summarise(ana);
  EXPECT_EQ(s.games, (std::vector<std::pair<std::string, int>>{{"cap1game2", 2}, {"cap1game3", 1}}));
  EXPECT_EQ(text("ParentView/Panel/Games/Game1/Name"), "Căsuțele animalelor") << "games by their spoken names";
  EXPECT_FALSE(World::FindPath("ParentView/Panel/Games/Game3")->ActiveSelf());
  std::vector<int> minutes(14, 0);
  // Fourteen days end with today at index 13, so a day of this March sits at its date minus 2: the
  // 2nd at 0, the 12th at 10, the 15th at 13. The 1st would be at -1 and is left out. The stored
  // 30.4 minutes show as 30.
  minutes[0] = 5, minutes[10] = 30, minutes[13] = 12;
  EXPECT_EQ(s.minutes, minutes);
  // Bars are counted from 1, so bar 11 shows index 10. A day without play has an empty value and
  // not a zero, and today has a word in place of its date.
  const struct {
    int bar;
    const char* value;
    const char* day;
  } bars[] = {{1, "5", "2"}, {2, "", "3"}, {11, "30", "12"}, {14, "12", "<b>azi</b>"}};
  for (const auto& b : bars) {
    const std::string n = std::to_string(b.bar);
    EXPECT_EQ(text("ParentView/Panel/Chart/Value" + n), b.value) << n;
    EXPECT_EQ(text("ParentView/Panel/Chart/Day" + n), b.day) << n;
  }
  const float tall = World::FindPath("ParentView/Panel/Chart/Bar11")->Get<UiRect>()->sizeDelta.y;
  const float low = World::FindPath("ParentView/Panel/Chart/Bar1")->Get<UiRect>()->sizeDelta.y;
  // Five minutes against thirty must give a sixth of the height. Comparing the two bars avoids
  // depending on the height of the chart.
  EXPECT_NEAR(low / tall, 5.0f / 30.0f, 0.01f) << "bars to scale";
  EXPECT_EQ(World::FindPath("ParentView/Panel/Chart/Bar2")->Get<UiRect>()->sizeDelta.y, 0.0f);
  EXPECT_EQ(ChildProfiles::Instance().Current().id, ChildProfiles::FIRST_ID) << "looking is not switching";

  // The children's screen from here: a name is typed without a second sum, and "Gata" comes back.
  ASSERT_TRUE(h.TapObject("ParentView/Panel/Children"));
  ASSERT_TRUE(screen()->IsShown());
  EXPECT_FALSE(World::FindComponent<ParentView>(true)->IsShown());
  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Card4/Add"));
  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Card4/Name"));
  ASSERT_TRUE(screen()->KeyboardShown());
  ASSERT_TRUE(h.TapObject("ProfileScreen/Keyboard/Key_M"));
  // A letter of more than one byte must arrive whole in the stored name.
  ASSERT_TRUE(h.TapObject("ProfileScreen/Keyboard/Key_Ă"));
  ASSERT_TRUE(h.TapObject("ProfileScreen/Keyboard/Ok"));
  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Done"));
  h.RunFrames(3);
  EXPECT_FALSE(screen()->IsShown());
  ASSERT_TRUE(World::FindComponent<ParentView>(true)->IsShown());
  EXPECT_FALSE(WorldCapture());
  EXPECT_TRUE(World::FindPath("ParentView/Panel/Child4")->ActiveSelf());
  EXPECT_EQ(ChildProfiles::Instance().Children()[3].name, "Mă");
  ASSERT_TRUE(h.TapObject("ParentView/Panel/Close"));
  h.RunFrames(3);
  EXPECT_TRUE(WorldCapture());
  EXPECT_TRUE(World::FindPath("Children/Child4")) << "the menu shows the new child";
}

// The buttons of the parent view, the children's screen and its keyboard on a 16:9, a 4:3 and a
// 19.5:9 screen: inside the screen with 4 % of each edge free; at 1920 × 1080 at least 120 px and
// 24 px apart.
TEST_F(Profiles, TheParentViewAndTheChildrensScreenFitEveryScreenShape) {
  threeChildren();
  menu();
  openParentView();
  ASSERT_TRUE(h.TapObject("ParentView/Panel/Child2"));  // a chosen tab is drawn bigger
  struct Shape {
    int width, height;
  };
  auto check = [&](const char* root) {
    SCOPED_TRACE(root);
    // A button still growing or shrinking from the last tap would be measured at the wrong size.
    h.RunSeconds(1);  // taps' scale punches over
    const auto buttons = World::FindPath(root)->GetAllInChildren<UiButton>();
    // With an empty list the loops below would check nothing and pass.
    ASSERT_GE(buttons.size(), 5u);
    for (Shape shape : {Shape{1920, 1080}, Shape{1440, 1080}, Shape{2340, 1080}}) {
      Screen::SetSizeWithoutWindow(shape.width, shape.height);
      std::vector<std::pair<std::string, Rect>> rects;
      // Measured anew for each shape, because the canvas places its elements according to the
      // screen's size.
      for (UiButton* b : buttons) rects.emplace_back(b->Object().Name(), Canvas::Of(b->Object())->ElementScreenRect(b->Object()));
      const float w = static_cast<float>(shape.width), ht = static_cast<float>(shape.height);
      for (const auto& [name, r] : rects) {
        SCOPED_TRACE(name + " on " + std::to_string(shape.width) + "x" + std::to_string(shape.height));
        // At 1920 × 1080 the free edge is 76.8 pixels on the left and right and 43.2 at the top
        // and bottom.
        EXPECT_GE(r.x, 0.04f * w);
        EXPECT_LE(r.x + r.width, 0.96f * w);
        EXPECT_GE(r.y, 0.04f * ht);
        EXPECT_LE(r.y + r.height, 0.96f * ht);
        if (shape.width != 1920) continue;
        // Half a pixel of room for rounding below the 120 pixels asked for; the distance below
        // gets the same.
        EXPECT_GE(std::min(r.width, r.height), 119.5f);
        for (const auto& [other, o] : rects) {
          // Told apart by address and not by name, since two buttons may share a name.
          if (&o == &r) continue;
          // The largest of the four one-sided gaps. A button ending at x = 200 and one starting at
          // x = 230 in the same row are 30 apart; two that overlap give a negative number. For
          // diagonal neighbours the larger of the two axis gaps counts.
          const float apart = std::max({o.x - (r.x + r.width), r.x - (o.x + o.width), o.y - (r.y + r.height), r.y - (o.y + o.height)});
          EXPECT_GE(apart, 23.5f) << "from " << other;
        }
      }
    }
    // Back to the usual size, which the taps between the checks are made on.
    Screen::SetSizeWithoutWindow(1280, 720);
  };
  window.reset();  // the screen's shape is set by hand from here
  check("ParentView/Panel");
  ASSERT_TRUE(h.TapObject("ParentView/Panel/Children"));
  check("ProfileScreen/Panel");
  ASSERT_TRUE(h.TapObject("ProfileScreen/Panel/Card2/Name"));
  ASSERT_TRUE(screen()->KeyboardShown());
  check("ProfileScreen/Keyboard");
}

TEST_F(Profiles, ClearingAChildsProgressIsAskedTwiceAndTouchesNoOtherChild) {
  setClock(at(15));
  threeChildren();
  const std::string ana = ChildProfiles::Instance().Children()[1].id;
  storeMinutes(ana, {{"2026-03-15", 12}});
  menu();
  openParentView();
  ASSERT_TRUE(h.TapObject("ParentView/Panel/Child2"));
  // No at the first question, then no at the second: nothing is cleared.
  for (int yesFirst = 0; yesFirst < 2; ++yesFirst) {
    ASSERT_TRUE(h.TapObject("ParentView/Panel/Clear"));
    if (yesFirst) {
      ASSERT_TRUE(answerBox("Yes"));
    }
    ASSERT_TRUE(answerBox("No"));
    EXPECT_FALSE(World::FindComponent<MessageBox>(true)->IsShown());
    EXPECT_EQ(ParentView::Summarise(ana).stars, 3) << yesFirst;
  }
  ASSERT_TRUE(h.TapObject("ParentView/Panel/Clear"));
  // The first question names the child, so a parent with the wrong tab open can notice it.
  EXPECT_NE(text("MessageBox/Panel/Text").find("Ana"), std::string::npos);
  ASSERT_TRUE(answerBox("Yes"));
  EXPECT_NE(text("MessageBox/Panel/Text").find("Sigur?"), std::string::npos);
  ASSERT_TRUE(answerBox("Yes"));
  EXPECT_TRUE(World::FindComponent<ParentView>(true)->IsShown()) << "the view stays open";
  EXPECT_FALSE(WorldCapture());
  EXPECT_TRUE(ParentView::Summarise(ana).games.empty());
  // The last entry is today, where the 12 stored minutes were.
  EXPECT_EQ(ParentView::Summarise(ana).minutes.back(), 0);
  EXPECT_NE(text("ParentView/Panel/Summary").find("0 jocuri jucate, 0 stele"), std::string::npos);
  // Read from the files again: progress cleared in memory alone would come back here.
  restart();
  EXPECT_TRUE(ParentView::Summarise(ana).games.empty()) << "and so it stays";
  EXPECT_EQ(ParentView::Summarise(ChildProfiles::FIRST_ID).stars, 3);
  ASSERT_EQ(ChildProfiles::Instance().Children().size(), 3u) << "the child stays";
  EXPECT_EQ(ChildProfiles::Instance().Children()[1].name, "Ana");
}

// The day's limit of 15 minutes, of which `played` are used, with the tracker of the start-up scene.
class ScreenTime : public Profiles {
 protected:
  void limit(float played, int minutes = 15) {
    // Five in the afternoon, far enough from midnight that the seconds played in a test stay on
    // the same day.
    setClock(at(15, 17));
    storeMinutes(ChildProfiles::FIRST_ID, {{"2026-03-15", played}});
    restart();
    // Set after the restart, which reads the list of children anew. Zero minutes means no limit.
    ChildProfiles::Instance().SetDailyLimitMinutes(minutes);
    World::Create("PLAY_TIME")->Add<PlayTimeTracker>();
    Scenes::RegisterText("cap1game2", R"({"objects": [{"name": "Game", "components": [{"type": "MinuteGame"}]}]})");
    GameSettings::Game = "cap1game2";
  }
};

TEST_F(ScreenTime, IsOffByDefault) {
  setClock(at(15, 17));
  // Ten hours of play, and still nothing happens, because a new list of children has no limit.
  // limit() is not used here since it would set one.
  storeMinutes(ChildProfiles::FIRST_ID, {{"2026-03-15", 600}});
  restart();
  World::Create("PLAY_TIME")->Add<PlayTimeTracker>();
  menu();
  h.RunSeconds(3);
  EXPECT_EQ(ChildProfiles::Instance().DailyLimitMinutes(), 0);
  EXPECT_FALSE(PlayTimeTracker::TimeIsUp());
  EXPECT_EQ(Scenes::ActiveName(), "Interface");
}

TEST_F(ScreenTime, NeverCutsAGameShortAndKeepsTheMenuClosedUntilTheNextDay) {
  limit(14.5f);  // half a minute left
  menu();
  Navigator::getInstance()->LoadLevel("cap1game2");
  ASSERT_TRUE(Reach("cap1game2"));
  // 14.5 minutes plus 45 seconds is 15.25, past the limit of 15, while the game still has about 15
  // seconds to go.
  h.RunSeconds(45);
  EXPECT_TRUE(PlayTimeTracker::TimeIsUp()) << "the time ran out during the game";
  EXPECT_EQ(Scenes::ActiveName(), "cap1game2") << "the game goes on";
  ASSERT_TRUE(Reach("Outro")) << "its closing scene comes as always";
  h.RunSeconds(1);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach(PlayTimeTracker::GOODBYE));
  // The one load is that of menu() above. After the closing scene the way leads straight to the
  // goodbye.
  EXPECT_EQ(Loads("Interface"), 1u) << "the menu never opened again";
  h.RunFrames(3);
  EXPECT_TRUE(speaking("timeup"));
  EXPECT_EQ(VoiceCaptions::Read()["timeup"], "Gata joaca pe ziua de azi! Animalele merg la culcare. Ne vedem mâine!");
  EXPECT_TRUE(WorldCapture());

  // Nothing but the parent opens the menu today: neither a load of it nor another game.
  for (const char* scene : {"Interface", "cap1game2", "SongPlayer"}) {
    Navigator::getInstance()->LoadLevel(scene);
    ASSERT_TRUE(Reach(PlayTimeTracker::GOODBYE)) << scene;
    h.RunSeconds(2);
    EXPECT_EQ(Scenes::ActiveName(), PlayTimeTracker::GOODBYE) << scene;
  }
  // 870 seconds were stored and the game adds 60, which makes 930. The bound of 960 leaves room
  // for the short stays in the menu and the closing scene.
  EXPECT_FALSE(PlayTime::Instance().Seconds(ChildProfiles::FIRST_ID, "2026-03-15") > 60 * 15 + 60)
      << "the goodbye scene does not count as play";

  // The next morning the menu opens by itself, with the day's time again.
  setClock(at(16, 8));
  ASSERT_TRUE(Reach("Interface"));
  h.RunSeconds(3);
  EXPECT_EQ(Scenes::ActiveName(), "Interface");
  EXPECT_FALSE(PlayTimeTracker::TimeIsUp());
}

TEST_F(ScreenTime, OnTheMenuTheGoodbyeComesAtOnceAndAParentCanAddTime) {
  // The 15 minutes are used up but no limit is set, so the menu can open first.
  limit(15, 0);
  menu();
  // The parent sets the limit the child has already played.
  ChildProfiles::Instance().SetDailyLimitMinutes(15);
  ASSERT_TRUE(Reach(PlayTimeTracker::GOODBYE)) << "no game under way: no waiting";
  h.RunSeconds(0.5);
  // A child's tap or a wrong sum opens nothing.
  ASSERT_TRUE(h.TapObject("Parent"));
  ASSERT_TRUE(World::FindComponent<ParentGate>(true)->IsShown());
  // Two digits that cannot be right: 10, or 11 when 10 is the answer. The gate decides after the
  // second digit.
  const int wrong = World::FindComponent<ParentGate>(true)->ExpectedAnswer() == 10 ? 11 : 10;
  ASSERT_TRUE(h.TapObject("ParentGate/Panel/D" + std::to_string(wrong / 10)));
  ASSERT_TRUE(h.TapObject("ParentGate/Panel/D" + std::to_string(wrong % 10)));
  h.RunSeconds(2);
  EXPECT_EQ(Scenes::ActiveName(), PlayTimeTracker::GOODBYE);
  EXPECT_EQ(ChildProfiles::Instance().ExtraMinutes("2026-03-15"), 0);

  ASSERT_TRUE(h.TapObject("Parent"));
  ASSERT_TRUE(AnswerGate());
  ASSERT_TRUE(Reach("Interface"));
  EXPECT_EQ(ChildProfiles::Instance().ExtraMinutes("2026-03-15"), PlayTimeTracker::EXTRA_MINUTES);
  h.RunSeconds(3);
  EXPECT_EQ(Scenes::ActiveName(), "Interface");
  // When the added minutes are used too, goodbye again; tomorrow starts without them.
  PlayTime::Instance().Add(ChildProfiles::Instance().Current().id, 60.0 * PlayTimeTracker::EXTRA_MINUTES);
  // The limit is now 15 minutes plus the added ones, and the line above uses up exactly the added
  // part.
  ASSERT_TRUE(Reach(PlayTimeTracker::GOODBYE));
  setClock(at(16, 8));
  // Added minutes are kept by date, so the new day has none and the plain limit applies again.
  EXPECT_EQ(ChildProfiles::Instance().ExtraMinutes("2026-03-16"), 0);
  ASSERT_TRUE(Reach("Interface"));
}

TEST_F(ScreenTime, AGrownUpsTimeInThePanelsBehindTheGateIsNotTheChilds) {
  limit(0);
  menu();
  // Seconds counted for the first child on the fixed day, which is what the limit is measured
  // against.
  auto played = [] { return PlayTime::Instance().Seconds(ChildProfiles::FIRST_ID, "2026-03-15"); };
  for (const char* panel : {"ParentView", "SettingsCanvas"}) {
    SCOPED_TRACE(panel);
    // Short stretches: the menu's frames are dear under the sanitizers.
    h.RunSeconds(4);
    const double before = played();
    ASSERT_TRUE(h.TapObject(std::string(panel) == "ParentView" ? "Parents" : "Settings"));
    ASSERT_TRUE(AnswerGate());
    h.RunFrames(2);
    // Searched without true, so a hidden panel is not found.
    ASSERT_TRUE(World::FindComponent<InterfaceCanvasElement>()) << "the panel is open";
    h.RunSeconds(20);
    // Not zero: the moments around opening the panel may still count, but twenty seconds with it
    // open must not.
    EXPECT_LT(played() - before, 3.0) << "twenty seconds with the panel open";
    ASSERT_TRUE(h.TapObject(std::string(panel) + "/Panel/Close"));
    // Six seconds of menu after closing must bring the total above five, or the counting would
    // have stopped for good.
    h.RunSeconds(6);
    EXPECT_GT(played() - before, 5.0) << "the child's play counts again";
  }
}

TEST_F(Profiles, NoNameReachesTheOnlineLogNorAnyFileInPlainText) {
  using namespace KivUtils::Common::Logging;
  // The online channel as the app sets it up, without keys: it never sends, so nothing leaves.
  Online::OnlineLoggerSettings::Override(Online::OnlineLoggerSettings{});
  // Logging is started anew so that the online logger is set up with the settings given above; the
  // flag below has to be cleared for its setup to run again.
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
  // Minutes are stored for a child by id, so this file too must hold no name.
  PlayTime::Instance().Add(ChildProfiles::Instance().Current().id, 42);
  restart();
  // The restart comes first, so the damaged scores are read from the stored copies when this child
  // is selected below.
  damage(ScoreKeeper::FileName(ChildProfiles::Instance().Children()[2].id));
  damage(ChildProfiles::FILE_NAME);
  ChildProfiles::Instance().Select("child3");
  ChildProfiles::Instance().Update("child2", "Ana", "Dog");
  ChildProfiles::Instance().ClearProgress("child2");
  PlayTime::Instance().Flush();
  // Logging ends before the files are read, so the log file is complete when it is searched.
  KIVLogger::RemoveLogger(online);
  KIVLogger::Shutdown();

  std::string everything;
  // Stack traces are searched too, since a name could slip in there as well as in the text.
  for (const auto& m : h.Log().Messages()) everything += m.text + "\n" + m.stackTrace + "\n";
  if (auto* logger = Online::InternalOnlineLogger::Instance()) {
    // The queue is shared with the logger's own work, so it is read under its lock.
    std::lock_guard lock(logger->UnsentLock);
    for (const auto& record : logger->Unsent) everything += record.message + "\n" + record.stackTrace + "\n";
  }
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folders.Root())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra brackets keep this from being read as the declaration of a function.
    everything += std::string((std::istreambuf_iterator<char>(in)), {});
    ++files;
  }
  // A lower bound on the files, and below it a message known to be there, show that the search had
  // something to look through; finding no name in empty text would mean nothing.
  EXPECT_GE(files, 5);  // the log file, the list, the children's stars and minutes
  EXPECT_NE(everything.find("could not be read"), std::string::npos) << "the damage was logged";
  for (const char* name : {"Ilinca", "Ana", "Radu"}) EXPECT_EQ(everything.find(name), std::string::npos) << name;
  // The online logger's state belongs to the whole program, so it is put back for the tests that
  // run after this one.
  Online::InternalOnlineLogger::ResetForTests();
  Online::OnlineLogger::InternalLoggerInitialized = false;
  Online::OnlineLoggerSettings::Override(std::nullopt);
}

}  // namespace
}  // namespace KivTest
