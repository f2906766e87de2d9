/*
 * Drives the home screen through taps and keys and checks which scene, movie, web page or quit
 * request results. The PlayedIntro cases start with the menu already open, while the first test
 * goes through the first run itself. Outcomes are read from the fixture's records, such as
 * moviesPlayed and opened, and from static state such as GameSettings and ActionList. The last
 * test needs no scene and installs its own URL opener.
 */
#include "MenuScenes.h"
#include "app/GameSettings.h"
#include "data/SettingsFactory.h"
#include "engine/app/Platform.h"
#include "engine/core/World.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Scenes.h"
#include "interface/ActionList.h"
#include "interface/CustomInterfaceButton.h"
#include "interface/MainInterface.h"
#include "interface/ParentGate.h"
#include "interface/navigation/Navigator.h"
#include "interface/video/MovieConfig.h"
#include "sound/SoundManager.h"
#include "visual/Grayscale.h"

using namespace Engine;
using namespace KivUtils;
using namespace KivUtils::Interface;

namespace KivTest {
namespace {

Data::ISettings& settings() { return *Data::SettingsFactory::Settings(); }

TEST_F(MenuTest, FirstRunPlaysTheIntroductionOnceAndComesBack) {
  Navigator::getInstance()->LoadLevel("Interface");
  ASSERT_TRUE(Reach("VideoPlayer"));
  EXPECT_EQ(moviesPlayed, std::vector<std::string>{"intro.mp4"});
  EXPECT_TRUE(settings().playedIntro());
  ASSERT_TRUE(Reach("Interface"));
  h.RunSeconds(1);
  EXPECT_EQ(Scenes::ActiveName(), "Interface");

  // Leaves the menu and drops the settings held in memory, so the second visit has to learn from
  // stored data that the introduction was played.
  h.LoadScene("Empty");
  RestartSettings();
  Navigator::getInstance()->LoadLevel("Interface");
  ASSERT_TRUE(Reach("Interface"));
  h.RunSeconds(1);
  // The count still includes the first visit, so 1 means that no second playback followed.
  EXPECT_EQ(Loads("VideoPlayer"), 1u) << "never again on the next run";
}

class PlayedIntro : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    OpenMenu();
  }
};

TEST_F(PlayedIntro, GameButtonRecordsTheGameAndOpensItsIntroduction) {
  // The fixture starts with c1i1 and cap1game1, so both values below must come from this tap.
  h.Tap(ScreenOf(kGameAt));
  EXPECT_EQ(GameSettings::Intro, "c1i2");
  EXPECT_EQ(GameSettings::Game, "cap1game2");
  ASSERT_TRUE(Reach("Intro"));
  // The fixture provides only the c1i2 clip, half a second long; the game scene is expected to
  // follow without another tap.
  auto voice = Sound::SoundManager::getInstance()->getAudibleSoundsByLayer("VOICE");
  ASSERT_EQ(voice.size(), 1u);
  EXPECT_EQ(voice[0]->Name(), "c1i2");
  EXPECT_TRUE(Reach("cap1game2"));
}

TEST_F(PlayedIntro, AGameTheBuildDoesNotHaveIsGrayAndOpensNothing) {
  auto* missing = World::FindPath("cap1game9")->Get<CustomInterfaceButton>();
  auto* present = World::FindPath("cap1game2")->Get<CustomInterfaceButton>();
  ASSERT_TRUE(missing && present);
  EXPECT_TRUE(missing->GameMissing());
  EXPECT_FALSE(present->GameMissing());
  EXPECT_NE(World::FindPath("cap1game9/Normal")->Get<Visual::KIVGrayscale>(), nullptr);
  EXPECT_EQ(World::FindPath("cap1game2/Normal")->Get<Visual::KIVGrayscale>(), nullptr);
  h.Tap(ScreenOf(kMissingGameAt));
  h.RunSeconds(1);
  EXPECT_EQ(Loads("Intro"), 0u);
  // cap1game1 is the value set by the fixture, so finding it here shows that the tap left the
  // record alone.
  EXPECT_EQ(GameSettings::Game, "cap1game1") << "nothing recorded for a game that is not there";
  EXPECT_EQ(Scenes::ActiveName(), "Interface");
}

TEST_F(PlayedIntro, AnIntroductionWhoseGameIsMissingReturnsToTheMenu) {
  // Written directly because the gray button would not record this game. No scene is registered as
  // cap1game9, so the introduction has nowhere to go on to.
  GameSettings::Intro = "c1i2";
  GameSettings::Game = "cap1game9";
  Navigator::getInstance()->LoadLevel("Intro");
  ASSERT_TRUE(Reach("Intro"));
  EXPECT_TRUE(Reach("Interface")) << "after the spoken introduction";
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "The game cap1game9 cannot be opened; back to the menu."));
}

TEST_F(PlayedIntro, GameButtonShowsItsPressedLook) {
  SceneObject* normal = World::FindPath("cap1game2/Normal");
  SceneObject* over = World::FindPath("cap1game2/Over");
  h.PointerDown(ScreenOf(kGameAt));
  h.RunFrames(1);
  EXPECT_TRUE(over->ActiveSelf());
  EXPECT_FALSE(normal->ActiveSelf());
  // The press began on the button, but a release outside it must only restore the normal look.
  h.PointerUp(ScreenOf({5, -1}));  // released elsewhere: no game
  h.RunFrames(1);
  EXPECT_TRUE(normal->ActiveSelf());
  EXPECT_FALSE(over->ActiveSelf());
  EXPECT_EQ(Loads("Intro"), 0u);
}

TEST_F(PlayedIntro, LayerVolumesFollowTheirOwnSettingOnly) {
  struct Case {
    void (Data::ISettings::*set)(float);
    const char* layer;
  };
  // The member pointer type takes a float, which selects the setter form of each name.
  for (Case c : {Case{&Data::ISettings::voiceVolume, "VOICE"}, Case{&Data::ISettings::backgroundVolume, "BACKGROUND"},
                 Case{&Data::ISettings::sfxVolume, "SFX"}}) {
    auto sound = Sound::SoundManager::getInstance();
    // All three layers go back to 0.9 for each case. Without this, VOICE would still be at 0.25
    // from the first case when BACKGROUND is checked, and the comparison with 0.9 would fail.
    for (const char* l : {"VOICE", "BACKGROUND", "SFX"}) sound->getLayerByName(l)->SetVolume(0.9f);
    (settings().*c.set)(0.25f);
    for (const char* l : {"VOICE", "BACKGROUND", "SFX"})
      EXPECT_FLOAT_EQ(sound->getLayerByName(l)->Volume(), std::string(l) == c.layer ? 0.25f : 0.9f) << c.layer << " " << l;
  }
}

TEST_F(PlayedIntro, ChapterAndIntroButtons) {
  ActionList::AddCapitol({{ActionType::MOVIE, "c1p1", ActionSubType::PART}, {ActionType::MOVIE, "c1p2", ActionSubType::PART}});
  // Moved off zero first, so that the tap can be seen to set the chapter back to its first entry.
  ActionList::chapters()[0]->currentIndex = 1;
  h.Tap(ScreenOf(kChapterAt));
  EXPECT_EQ(ActionList::currentChapterIndex(), 0);
  EXPECT_EQ(ActionList::chapters()[0]->currentIndex, 0);
  ASSERT_TRUE(Reach("Interface_Capitol"));

  Navigator::getInstance()->LoadLevel("Interface");
  ASSERT_TRUE(Reach("Interface"));
  EXPECT_EQ(ActionList::currentChapterIndex(), -1) << "no chapter is open on the home screen";
  h.RunFrames(1);
  h.Tap(ScreenOf(kIntroAt));
  ASSERT_TRUE(Reach("VideoPlayer"));
  EXPECT_EQ(moviesPlayed, std::vector<std::string>{"intro.mp4"});
}

TEST_F(PlayedIntro, ExternalLinkWaitsForTheParentGate) {
  // Looked up before the gate opens, while its overlay is still inactive in the scene.
  auto* gate = World::FindComponent<ParentGate>(true);
  h.Tap(ScreenOf(kSiteAt));
  ASSERT_TRUE(gate->IsShown());
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(WorldCapture());
  // A wrong answer closes the gate and opens nothing.
  const int wrong = gate->ExpectedAnswer() == 11 ? 12 : 11;
  // Digits are entered tens first: 12 gives D1, then D2. The number is 11 unless that is the
  // expected answer, then 12, so it cannot be right by chance.
  h.TapObject("ParentGate/D" + std::to_string(wrong / 10));
  h.TapObject("ParentGate/D" + std::to_string(wrong % 10));
  EXPECT_FALSE(gate->IsShown());
  EXPECT_TRUE(WorldCapture());
  EXPECT_TRUE(opened.empty());
  // The right one opens the page.
  h.Tap(ScreenOf(kSiteAt));
  // Read again after the gate has reopened, so the test does not rely on the question staying the
  // same. An answer below 10 would break the split into two digits, hence the check that follows.
  const int right = gate->ExpectedAnswer();
  EXPECT_GE(right, 10);
  h.TapObject("ParentGate/D" + std::to_string(right / 10));
  h.TapObject("ParentGate/D" + std::to_string(right % 10));
  EXPECT_EQ(opened, std::vector<std::string>{"https://www.kiv-app.example/"});
  EXPECT_TRUE(WorldCapture());
}

TEST_F(PlayedIntro, CloseButtonAndBackKeyQuitOnlyThroughTheGate) {
  auto* gate = World::FindComponent<ParentGate>(true);
  h.PressKey(Key::Escape);
  ASSERT_TRUE(gate->IsShown());
  h.TapObject("ParentGate/Cancel");
  EXPECT_FALSE(gate->IsShown());
  h.Tap(ScreenOf(kCloseAt));
  ASSERT_TRUE(gate->IsShown());
  EXPECT_FALSE(Loop::QuitRequested());
  // Goes to the gate directly instead of tapping its buttons; the request to quit may appear only
  // after the second digit.
  gate->Digit(gate->ExpectedAnswer() / 10);
  gate->Digit(gate->ExpectedAnswer() % 10);
  EXPECT_TRUE(Loop::QuitRequested());
}

TEST(PlatformURLs, OnlyWebAddressesReachTheOpener) {
  std::vector<std::string> opened;
  Platform::SetURLOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "-a", "https://x.example/a b", "http://x.example"})
    Platform::OpenURL(url);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://x.example/a b", "http://x.example"}));
  // Removes the opener, whose lambda refers to the local vector and must not outlive it.
  Platform::ResetForTests();
}

}  // namespace
}  // namespace KivTest
