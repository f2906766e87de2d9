/*
 * Runs the scenes around a game with real taps, keys and sounds: introduction, closing scene,
 * difficulty choice, and the ways out of a game. The fixture describes small scenes as JSON text,
 * and GameSettings::Intro and GameSettings::Game select the picture, the spoken line and the game
 * to open. Tests then tap at world positions converted to pixels and wait until the Navigator has
 * finished. A recurring check is that an exit works once: a second tap, a repeated key or the end
 * of a voice line must not start another load, which is counted from the log.
 */
#include <gtest/gtest.h>

#include "../navigation/FakeLoadingScreen.h"
#include "PlayHarness.h"
#include "TempFolder.h"
#include "app/CustomMainGameScript.h"
#include "app/GameSettings.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Mixer.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scenes.h"
#include "events/MouseEventProccessor.h"
#include "interface/ActionList.h"
#include "interface/DificultySelector.h"
#include "interface/GameCloseButton.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

namespace KivTest {
// Adds nothing to its base; it gives the scene texts a component type to name and the tests an
// object on which to call Die().
class TestGame : public CustomMainGameScript {};
}  // namespace KivTest
KIV_COMPONENT(KivTest::TestGame);
KIV_COMPONENT(KivTest::FakeLoadingScreen);

using namespace Engine;
using namespace KivUtils::Interface;
using KivUtils::Events::MouseEventProccessor;
using KivUtils::Sound::SoundManager;

namespace {

// 1280 × 720 screen, orthographic size 5: 72 pixels per unit, world origin at (640, 360).
Vec2 screenOf(Vec2 world) { return {640 + 72 * world.x, 360 + 72 * world.y}; }
// On screen these are (352, 360) and (928, 360), the centres of the two buttons that the scenes
// place there.
const Vec2 kLeft{-4, 0}, kRight{4, 0};

const char* kCamera =
    R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
        "components": [{"type": "Camera", "orthographicSize": 5}, {"type": "KIVCam"}]})";
// The extra text is pasted directly after the collider's entry, so it must start with a comma to
// keep the component list valid JSON. The 2 by 2 collider covers 144 by 144 pixels around the
// position.
std::string button(const char* name, Vec2 at, const char* extra = "") {
  return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(at.x) + ", " +
         std::to_string(at.y) + R"(], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider", "size": [2, 2]})" +
         extra + "]}";
}

// One channel at the mixer's own rate, so the number of samples alone sets the length: 0.5 seconds
// is half of kRate samples.
std::shared_ptr<AudioClip> clip(const std::string& name, double seconds) {
  const auto frames = static_cast<std::size_t>(seconds * Mixer::kRate);
  return AudioClip::FromSamples(name, std::vector<float>(frames, 0.25f), 1, Mixer::kRate);
}

class Framing : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio::Reset();
    Paths::OverrideAssets(emptyAssets.Path());  // only the sounds a test provides
    // The check is a global function, so the real one is kept here and put back in TearDown;
    // otherwise later tests would keep the one that answers false.
    realCheck = Navigator::ConnectivityChecking();
    Navigator::ConnectivityChecking() = [] { return false; };
    // Both are static and get their values again before each test, since some tests overwrite
    // them.
    GameSettings::Intro = "c1i2";
    GameSettings::Game = "cap1game2";
    // Cap1 holds two pictures in a sequence of its own, while Cap2 has no ObjectSequence.
    // MalformedIntroTexts relies on that difference to reach the second error.
    Scenes::RegisterText("Intro", std::string(R"({"objects": [)") + kCamera + R"(,
      {"name": "Pictures", "components": [{"type": "ObjectSequence", "children": ["Pictures/Cap1", "Pictures/Cap2"]}],
       "children": [
         {"name": "Cap1", "components": [{"type": "ObjectSequence", "children": ["Pictures/Cap1/G1", "Pictures/Cap1/G2"]}],
          "children": [{"name": "G1"}, {"name": "G2"}]},
         {"name": "Cap2"}]},
      )" + button("Back", kLeft) + "," + button("Skip", kRight) + R"(,
      {"name": "Intro", "components": [{"type": "Intro", "_introImageSequence": "Pictures", "_skipButton": "Skip",
                                         "_backButton": "Back"}]}]})");
    Scenes::RegisterText("Outro", std::string(R"({"objects": [)") + kCamera + "," + button("Continue", kLeft) + "," +
                                      button("Replay", kRight) + R"(,
      {"name": "Outro", "components": [{"type": "Outro", "_continuaButton": "Continue", "_replayButton": "Replay"}]}]})");
    Scenes::RegisterText("cap1game2", std::string(R"({"objects": [)") + kCamera + "," +
                                          button("Close", kLeft, R"(, {"type": "CustomGameCloseButton"})") + R"(,
      {"name": "Game", "components": [{"type": "TestGame"}]}]})");
    Scenes::RegisterText("DifficultySelector", std::string(R"({"objects": [)") + kCamera + "," + button("Medie", kLeft) +
                                                   "," + button("Mare", kRight) + R"(,
      {"name": "Selector", "components": [{"type": "DificultySelector", "medieButton": "Medie", "mareButton": "Mare"}]}]})");
    for (const char* s : {"Interface", "Interface_Capitol", "cap1game1", "Empty"}) Scenes::RegisterText(s, R"({"objects": []})");
  }
  void TearDown() override {
    Navigator::ConnectivityChecking() = realCheck;
    // Drops the clips a test provided, so a later test that expects a missing line does not find
    // one left over.
    Resources::Clear();
    Paths::ClearOverrides();
  }
  // With a loading screen the Navigator is still loading for some time after the new scene has
  // become active, which gives tests a span in which to tap too early.
  void withLoadingScreen() {
    Navigator::getInstance()->setLoadingScreenTemplate<KivTest::FakeLoadingScreen>(ObjectTemplate::FromText(
        "Loading", R"({"name": "LoadingScreen", "components": [{"type": "FakeLoadingScreen"}]})"));
  }
  // The active name alone is not enough, since it already changes while the loading screen is up;
  // taps meant to count have to wait for isLoading() to end.
  bool reach(const std::string& scene) {
    return h.RunUntil([&] { return Scenes::ActiveName() == scene && !Navigator::getInstance()->isLoading(); },
                      "the scene " + scene);
  }
  // Counts from the log because a second load of the same scene would leave the active name
  // unchanged.
  std::size_t loads(const std::string& scene) { return h.Log().Count("Loading:" + scene); }

  Testing::TempFolder emptyAssets;
  Testing::PlayHarness h;
  std::function<bool()> realCheck;
};

TEST_F(Framing, IntroShowsTheGamePictureSpeaksItsLineThenOpensTheGameOnce) {
  Resources::Provide<AudioClip>("Sounds/Intros/c1i2", clip("c1i2", 1.0));
  h.LoadScene("Intro");
  h.RunFrames(2);
  // c1i2 means chapter 1, picture 2: Cap1 stays on and Cap2 goes off, and inside Cap1 only G2 is
  // shown.
  EXPECT_FALSE(World::FindPath("Pictures/Cap1/G1")->ActiveSelf());
  EXPECT_TRUE(World::FindPath("Pictures/Cap1/G2")->ActiveSelf());
  EXPECT_FALSE(World::FindPath("Pictures/Cap2")->ActiveSelf());
  auto voice = SoundManager::getInstance()->getAudibleSoundsByLayer("VOICE");
  ASSERT_EQ(voice.size(), 1u);
  EXPECT_EQ(voice[0]->Name(), "c1i2");
  // Half of the one-second line has passed, so the scene must still be the introduction.
  h.RunSeconds(0.5);
  EXPECT_EQ(Scenes::ActiveName(), "Intro") << "the game opens when the line has been spoken";
  ASSERT_TRUE(reach("cap1game2"));
  // Leaves time for a late second load to show up in the count.
  h.RunSeconds(1);
  EXPECT_EQ(loads("cap1game2"), 1u);
}

TEST_F(Framing, BackWhileTheIntroductionSpeaksReturnsToTheMenuAndTheGameNeverOpens) {
  Resources::Provide<AudioClip>("Sounds/Intros/c1i2", clip("c1i2", 1.0));
  h.LoadScene("Intro");
  h.RunFrames(2);
  h.Tap(screenOf(kLeft));
  // Skip comes after Back has already been taken, so it must not redirect the exit to the game.
  h.Tap(screenOf(kRight));
  ASSERT_TRUE(reach("Interface"));
  // Longer than the one-second line, so a game opened by the end of the voice would be noticed.
  h.RunSeconds(2);
  EXPECT_EQ(Scenes::ActiveName(), "Interface");
  EXPECT_EQ(loads("cap1game2"), 0u);
  EXPECT_EQ(loads("Interface"), 1u);
}

TEST_F(Framing, WithoutItsLineTheIntroWaitsForTheSkipButton) {
  GameSettings::Intro = "c9i99";  // a line the content build never makes
  h.LoadScene("Intro");
  h.RunSeconds(2);
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Failed to load audio clip from Resources."));
  EXPECT_EQ(Scenes::ActiveName(), "Intro");
  h.Tap(screenOf(kRight));
  EXPECT_TRUE(reach("cap1game2"));
}

TEST_F(Framing, MalformedIntroTexts) {
  struct Case {
    const char* intro;
    const char* error;
  };
  // The first text contains no numbers. The second parses to chapter 2, picture 1, and fails
  // later, when Cap2 turns out to have no sequence to pick from.
  for (Case c : {Case{"intro", "Invalid 'intro' string format. Expected 'cXiY' where X and Y are integers."},
                 Case{"c2i1", "ObjectSequence component not found on _introImageSequence.CurrentChild."}}) {
    GameSettings::Intro = c.intro;
    // Without clearing, an error logged by the previous case could satisfy this one.
    h.Log().Clear();
    h.LoadScene("Intro");
    h.RunFrames(2);
    EXPECT_TRUE(h.Log().Has(LogLevel::Error, c.error)) << c.intro;
  }
}

TEST_F(Framing, IntroTapsWhileItIsBeingRevealedDoNotUseUpItsExit) {
  withLoadingScreen();
  h.LoadScene("Empty");
  Navigator::getInstance()->LoadLevel("Intro");
  h.RunUntil([] { return Scenes::ActiveName() == "Intro"; }, "the intro scene");
  // Makes sure the next tap really falls within the loading phase; otherwise the test would pass
  // without testing anything.
  ASSERT_TRUE(Navigator::getInstance()->isLoading());
  h.Tap(screenOf(kRight));  // during the fade-out
  ASSERT_TRUE(reach("Intro"));
  h.Tap(screenOf(kRight));
  EXPECT_TRUE(reach("cap1game2"));
}

TEST_F(Framing, OutroSpeaksTheClosingLineAndOffersContinueAndReplay) {
  Resources::Provide<AudioClip>("Sounds/Outros/c1o2", clip("c1o2", 0.5));
  withLoadingScreen();  // the outro stays under the loading screen while its exit loads
  // Each round plays the whole path again, once for Replay and once for Continue.
  for (auto [at, scene] : {std::pair{kRight, "cap1game2"}, std::pair{kLeft, "Interface"}}) {
    h.LoadScene("cap1game2");
    h.RunFrames(1);
    // Ending the game leads to the Outro scene, and the line is chosen from the game's name:
    // cap1game2 gives c1o2.
    World::FindComponent<KivTest::TestGame>()->Die();
    EXPECT_FALSE(MouseEventProccessor::Instance()->captureEvents()) << "the finished game takes no more taps";
    ASSERT_TRUE(reach("Outro"));
    h.RunFrames(1);
    // Event capture was switched off when the game ended; if it stayed off, neither button of the
    // closing scene would react.
    EXPECT_TRUE(MouseEventProccessor::Instance()->captureEvents());
    auto voice = SoundManager::getInstance()->getAudibleSoundsByLayer("VOICE");
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_EQ(voice[0]->Name(), "c1o2");
    h.Tap(screenOf(at));
    h.Tap(screenOf(at == kLeft ? kRight : kLeft));  // the second exit is ignored
    EXPECT_TRUE(reach(scene));
    h.RunFrames(3);
    EXPECT_EQ(Scenes::ActiveName(), scene);
  }
  EXPECT_EQ(loads("Intro"), 0u) << "replay skips the introduction";
}

TEST_F(Framing, OutroWithAGameNameWithoutNumbers) {
  GameSettings::Game = "bonus";
  h.LoadScene("Outro");
  h.RunFrames(1);
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Invalid 'outro' string format. Expected 'cXoY' where X and Y are integers."));
}

TEST_F(Framing, BackKeyInAGameLoadsTheMenuOnceHoweverOftenItIsPressed) {
  withLoadingScreen();
  h.LoadScene("cap1game2");
  // The presses come while the first one's load is still under way, and only that one may count.
  for (int i = 0; i < 6; ++i) h.PressKey(Key::Escape);
  ASSERT_TRUE(reach("Interface"));
  EXPECT_EQ(loads("Interface"), 1u);
}

TEST_F(Framing, GameCloseButtonStepsTheChapterBackOverTheGameAndItsMarkers) {
  using A = InterfaceAction;
  const A movie{ActionType::MOVIE, "c1p1", ActionSubType::PART}, none{ActionType::NONE, "", ActionSubType::NONE},
      game{ActionType::GAME, "cap1game1", ActionSubType::NONE};
  struct Case {
    std::vector<A> actions;
    int from, to;
  };
  // Closing steps back over the game and any markers before it: in the third case the index goes
  // from 3 over the marker at 2 to 1. In the first case nothing precedes the game, so it stays at
  // 0.
  for (const Case& c : {Case{{game, movie}, 0, 0}, Case{{movie, none, game}, 2, 0}, Case{{movie, movie, none, game}, 3, 1},
                        Case{{movie, game}, 1, 0}}) {
    ActionList::ResetForTests();
    ActionList::currentChapterIndex() = ActionList::AddCapitol(c.actions);
    ActionList::currentChapter()->currentIndex = c.from;
    h.LoadScene("Empty");
    auto* close = World::Create("Close")->Add<GameCloseButton>();
    close->doExit();
    // A second exit must not step again; in the third case that would end at 0 instead of 1.
    close->doExit();
    EXPECT_EQ(ActionList::currentChapter()->currentIndex, c.to) << "from " << c.from;
    EXPECT_TRUE(reach("Interface_Capitol"));
  }
}

TEST_F(Framing, DifficultyChoiceIsTakenOnceAndPlaysTheNextAction) {
  ActionList::currentChapterIndex() = ActionList::AddCapitol(
      {{ActionType::GAME, "cap1game1", ActionSubType::GAME_DIFICULTY}, {ActionType::GAME, "cap1game1", ActionSubType::NONE}});
  h.LoadScene("DifficultySelector");
  h.RunFrames(1);
  // The right button is Mare, which sets difficulty 1. The tap on Medie that follows must change
  // neither the level nor the index, which has moved from 0 to 1.
  h.Tap(screenOf(kRight));
  h.Tap(screenOf(kLeft));
  EXPECT_EQ(DificultyLevel::SelectedDifficulty, 1);
  EXPECT_TRUE(reach("cap1game1"));
  EXPECT_EQ(ActionList::currentChapter()->currentIndex, 1);
}

TEST(GameSettingsTest, FirstTwoNumbersOfAName) {
  struct Case {
    const char* text;
    std::vector<int> numbers;
  };
  // No more than two numbers are returned, so the 7 in the third text is dropped, and a single
  // number is returned alone. A number too large for an int empties the whole result, including
  // the valid 1 after it.
  for (const Case& c : {Case{"cap2game3", {2, 3}}, Case{"c1i12", {1, 12}}, Case{" cap10game2 x7", {10, 2}},
                        Case{"intro", {}}, Case{"cap3", {3}}, Case{"c99999999999i1", {}}}) {
    EXPECT_EQ(GameSettings::GetIntsFromString(c.text), c.numbers) << c.text;
  }
}

}  // namespace
