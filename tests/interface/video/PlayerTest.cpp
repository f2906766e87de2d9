/*
 * Runs the full-screen film player in its scene from the content folder, with small video files,
 * and checks where a film is played from, where its controls lead and what happens when it cannot
 * be played. A test creates a MovieConfig or starts an action list, opens the scene VideoPlayer
 * and waits until the film runs. A button, a key or the end of the film then leads on, either to a
 * scene named in the configuration or to the next entry of the list. Copying and decoding run on
 * other threads, so those waits go through AwaitWork, while timers and fades are stepped in
 * frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../navigation/FakeLoadingScreen.h"
#include "PlayHarness.h"
#include "TempFolder.h"
#include "data/IOUtility.h"
#include "data/SaveDataManager.h"
#include "data/SettingsFactory.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/io/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "interface/ActionList.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"
#include "interface/video/FullscreenPlayer.h"
#include "interface/video/VideoControls.h"
#include "interface/video/VideoDownloader.h"
#include "logging/KIVLogger.h"

KIV_COMPONENT(KivTest::FakeLoadingScreen);

using namespace Engine;
using namespace KivUtils;
using namespace KivUtils::Interface;
namespace fs = std::filesystem;
using Type = MovieConfig::MovieType;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path fx = KIV_VIDEO_FIXTURES;
    // These names all share one short film, so the tests tell them apart by path and not by
    // picture.
    for (const char* name : {"logo.mp4", "cap1part2.mp4", "lesson1.mp4", "lesson2.mp4", "c1o1g.mp4"})
      fs::copy_file(fx / "pictures.mp4", assets / name);
    // A different film of about 4 s, used where a test needs time before the end or another
    // picture size.
    fs::copy_file(fx / "sync.mp4", assets / "long.mp4");
    std::ofstream(assets / "broken.mp4") << "not a video at all, just some text in a file named like one";
    Paths::OverrideAssets(assets.Path());

    realCheck = Navigator::ConnectivityChecking();
    Navigator::ConnectivityChecking() = [] { return false; };
    // The fake screen counts its fade-ins, which shows whether a scene change went through the
    // loading screen.
    Navigator::getInstance()->setLoadingScreenTemplate<KivTest::FakeLoadingScreen>(ObjectTemplate::FromText(
        "Loading", R"({"name": "LoadingScreen", "components": [{"type": "FakeLoadingScreen"}]})"));
    Data::SaveDataManager::PlatformHooks().settingsFileNames = [] {
      return std::pair<std::string, std::string>{"KIV", "settings"};
    };
    // Tests and player reach the settings through this one reference, so a playback mode or volume
    // set by a test is what the player reads.
    Data::SettingsFactory::SetSettingsReference(&Data::SaveDataManager::getInstance());
    // Debug mode is a static switch; TearDown turns it on again for whatever runs next.
    FullscreenPlayer::isDebug = false;
    KivTest::FakeLoadingScreen::fadeIns = 0;
    // A fixed size without a window keeps the screen positions of the controls the same on each
    // run, which the pointer tests need.
    Screen::SetSizeWithoutWindow(1280, 720);

    // The scene text is read from the content folder, so the object paths used below, such as
    // ControlsCanvas/Continue, must match that file. Renaming an object there breaks these tests.
    Scenes::RegisterText("VideoPlayer", readText(fs::path(KIV_SOURCE_DIR) / "content/scenes/VideoPlayer.scene.json"));
    for (const char* s : {"Interface", "Interface_Capitol", "cap1game1", "cap1game2", "Empty"}) Scenes::RegisterText(s, R"({"objects": []})");
    h.LoadScene("Empty");
  }
  void TearDown() override {
    Navigator::ConnectivityChecking() = realCheck;
    FullscreenPlayer::isDebug = true;
    Data::IOUtility::SetSpaceSourceForTests(nullptr);
  }

  Data::ISettings& settings() { return *Data::SettingsFactory::Settings(); }
  void playbackMode(MobileVideoPlaybackMode m) { settings().MobileVideoPlaybackMode(static_cast<int>(m)); }

  // The configuration of a plain video that returns to "Interface".
  static void plain(const std::string& movie, Type type = Type::NORMAL, bool skipable = true) {
    // Designated initializers must follow the order in which the fields are declared; fields left
    // out keep their defaults.
    MovieConfig::Create({.targetMovie = movie,
                         .targetScene = "Interface",
                         .prevScene = "Interface",
                         .skipable = skipable,
                         .useLoadingScreen = true,
                         .type = type});
  }
  // Needs a MovieConfig created beforehand, since the player takes its film from there when the
  // scene starts.
  bool open() {
    Navigator::getInstance()->LoadLevel("VideoPlayer");
    return reach("VideoPlayer");
  }
  // The player copies files and decodes on other threads: these wait in wall time.
  bool reach(const std::string& scene) {
    // The name alone would be too early: a new scene is already active while the loading screen
    // still covers it, and requests made then could be refused.
    return h.AwaitWork([&] { return Scenes::ActiveName() == scene && !Navigator::getInstance()->isLoading(); },
                       "the scene " + scene);
  }
  bool playing() {
    // The order matters: there may be no player yet, and video() may be used only once both
    // earlier checks have passed.
    return h.AwaitWork([&] { return player() && player()->checkVideo() && video()->IsPlaying(); }, "the video to play");
  }
  // Only for use while the player scene is open, because video() goes through the player without a
  // null check.
  bool finished() { return h.AwaitWork([&] { return video()->IsFinished(); }, "the end of the film"); }
  // Looked up on each call, because a scene change replaces the component and a stored pointer
  // would dangle.
  FullscreenPlayer* player() { return World::FindComponent<FullscreenPlayer>(); }
  VideoPlayback* video() { return player()->video.Get(); }
  bool shown(const char* path) {
    // A path that does not exist counts as not shown, so a misspelt path would also satisfy an
    // EXPECT_FALSE.
    SceneObject* o = World::FindPath(path);
    return o && o->ActiveSelf();
  }
  void click(const char* path) {
    // Sends the event straight to the object, without a pointer position. The path must exist, as
    // nothing here checks for null.
    World::FindPath(path)->Get<Events::MouseEventSystem>()->dispatchMouse(Events::MouseEventType::CLICK);
  }
  void press(Key key) {
    // Press and release fall in separate frames, so the player can see the key go down before it
    // comes up.
    Input::InjectKey(key, true);
    h.RunFrames(1);
    Input::InjectKey(key, false);
    h.RunFrames(1);
  }
  fs::path tempCopy() const { return folders.Data() / "kiv_tmp.mp4"; }
  // Counts log lines from the start of the test, so the number adds up over several visits to a
  // scene.
  std::size_t loads(const std::string& scene) { return h.Log().Count("Loading:" + scene); }

  // Members are destroyed in reverse order: the harness goes before the two folders, while files
  // it may still use exist.
  Testing::TempAppFolders folders;
  Testing::TempFolder assets{"kiv-video-assets"};
  Testing::PlayHarness h;
  std::function<bool()> realCheck;
};

}  // namespace

TEST_F(Player, LogoPlaysFromATemporaryCopyThenOpensInterfaceWithoutTheLoadingScreen) {
  // The forced type asks for a copy although nothing here selects the file-system mode.
  // useLoadingScreen is left out, which the fade count below depends on.
  MovieConfig::Create({.targetMovie = "logo.mp4",
                       .targetScene = "Interface",
                       .prevScene = "Interface",
                       .skipable = false,
                       .type = Type::FORCED_TEMP_FILE,
                       .hideBackButton = true});
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  EXPECT_EQ(fs::path(video()->Path()), fs::absolute(tempCopy()));
  EXPECT_FALSE(shown("Back")) << "hideBackButton";
  EXPECT_FALSE(shown("Skip")) << "not skipable";
  // The display is white while a film plays and turns black on Stop.
  EXPECT_EQ(player()->display->color, Color(1, 1, 1, 1));
  // The single fade-in belongs to opening the player scene itself.
  EXPECT_EQ(KivTest::FakeLoadingScreen::fadeIns, 1);
  ASSERT_TRUE(reach("Interface"));
  EXPECT_EQ(KivTest::FakeLoadingScreen::fadeIns, 1) << "Interface comes without the loading screen";
  EXPECT_TRUE(h.Log().Contains("Loading Interface MovieConfig(targetMovie=logo.mp4"));
  EXPECT_TRUE(fs::exists(tempCopy())) << "played from the assets mode keeps the forced copy";
}

// One combination of film type and playback mode. The copy field tells whether the film should
// play from a temporary copy: file-system mode asks for one in each case listed, and the forced
// type asks for one in either mode.
struct Source {
  const char* name;
  Type type;
  MobileVideoPlaybackMode mode;
  bool copy;
};

class PlayerSource : public Player, public testing::WithParamInterface<Source> {};

TEST_P(PlayerSource, PlaysFromTheAssetsOrFromATemporaryCopy) {
  // The mode has to be set before the scene opens, because the player chooses its source when it
  // loads the film.
  playbackMode(GetParam().mode);
  plain("lesson1.mp4", GetParam().type);
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  if (GetParam().copy) {
    EXPECT_EQ(fs::path(video()->Path()), fs::absolute(tempCopy()));
    EXPECT_TRUE(h.Log().Contains("Extracted lesson1.mp4"));
  } else {
    // A bare file name means the film was opened from the assets; a copy has an absolute path.
    EXPECT_EQ(video()->Path(), "lesson1.mp4");
    EXPECT_FALSE(fs::exists(tempCopy()));
  }
  // Stop lets go of the film, and this is the moment at which a copy may be deleted.
  player()->Stop();
  const bool fileSystemMode = GetParam().mode == MobileVideoPlaybackMode::FROM_FILE_SYSTEM;
  // A forced copy in assets mode gives true && !false, so the file stays. A normal film in
  // file-system mode gives true && !true, so it is gone. Without a copy the result is false in any
  // mode.
  EXPECT_EQ(fs::exists(tempCopy()), GetParam().copy && !fileSystemMode) << "copies are deleted in file-system mode only";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerSource,
    testing::Values(Source{"normalFromAssets", Type::NORMAL, MobileVideoPlaybackMode::FROM_STREAMING_ASSETS, false},
                    Source{"normalFromFileSystem", Type::NORMAL, MobileVideoPlaybackMode::FROM_FILE_SYSTEM, true},
                    Source{"streamingAssetsFromFileSystem", Type::STREAMING_ASSETS, MobileVideoPlaybackMode::FROM_FILE_SYSTEM, true},
                    Source{"forcedFromAssets", Type::FORCED_TEMP_FILE, MobileVideoPlaybackMode::FROM_STREAMING_ASSETS, true},
                    Source{"forcedFromFileSystem", Type::FORCED_TEMP_FILE, MobileVideoPlaybackMode::FROM_FILE_SYSTEM, true}),
    [](const testing::TestParamInfo<Source>& i) { return std::string(i.param.name); });

TEST_F(Player, SkipAndBackLoadTheConfiguredScenes) {
  // skipable is not given, and the default allows the Skip button.
  MovieConfig::Create({.targetMovie = "lesson1.mp4",
                       .targetScene = "Interface_Capitol",
                       .prevScene = "Interface",
                       .useLoadingScreen = true});
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  EXPECT_TRUE(shown("Back"));
  EXPECT_TRUE(shown("Skip"));
  EXPECT_FALSE(shown("ControlsCanvas/Continue"));
  // Three presses come in one frame and only the first may act. If Back got through as well, the
  // player would head for Interface instead of Interface_Capitol.
  click("Skip");
  click("Skip");  // a second press is ignored
  click("Back");
  ASSERT_TRUE(reach("Interface_Capitol"));
  EXPECT_EQ(loads("Interface_Capitol"), 1u) << "skip and nothing else";

  // The player consumes its configuration, so the second visit needs a new one.
  MovieConfig::Create({.targetMovie = "lesson1.mp4",
                       .targetScene = "Interface_Capitol",
                       .prevScene = "Interface",
                       .useLoadingScreen = true});
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  click("Back");
  ASSERT_TRUE(reach("Interface"));
}

// A chapter after a game: the game, a stop marker, then a lesson. The outcome film plays with the
// list parked on the marker, as the end of a game leaves it.
class PlayerChapter : public Player {
 protected:
  void SetUp() override {
    Player::SetUp();
    // The indices matter below: 0 is the first lesson, 1 the game, 2 the stop marker and 3 the
    // second lesson.
    ActionList::AddCapitol({InterfaceAction(ActionType::MOVIE, "lesson1", ActionSubType::PART),
                            InterfaceAction(ActionType::GAME, "cap1game1", ActionSubType::NONE),
                            InterfaceAction(ActionType::NONE, "", ActionSubType::NONE),
                            InterfaceAction(ActionType::MOVIE, "lesson2", ActionSubType::PART)});
    ActionList::currentChapterIndex() = 0;
    ActionList::currentChapter()->currentIndex = 2;
    // Although a targetScene is given, Restart and Continue follow the action list and do not go
    // there.
    MovieConfig::Create({.targetMovie = "c1o1g.mp4",
                         .targetScene = "Interface_Capitol",
                         .useLoadingScreen = true,
                         .showRestartAndContinue = true,
                         .useActionListForNavigation = true});
  }
};

TEST_F(PlayerChapter, OutcomeFilmOffersRestartAndContinueOnly) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  // Restart and Continue take the place of Back and Skip for such a film.
  EXPECT_FALSE(shown("Back"));
  EXPECT_FALSE(shown("Skip"));
  EXPECT_TRUE(shown("ControlsCanvas/Continue"));
  EXPECT_TRUE(shown("ControlsCanvas/Restart"));
}

TEST_F(PlayerChapter, ContinueGoesOnWithTheChapterInThePlayer) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  World::FindPath("ControlsCanvas/Continue")->Get<UiButton>()->Click();
  // The second press comes before any frame has run and must not move the list on once more.
  World::FindPath("ControlsCanvas/Continue")->Get<UiButton>()->Click();
  ASSERT_TRUE(playing());
  EXPECT_EQ(video()->Path(), "lesson2.mp4") << "the next movie plays in the same scene";
  // From the marker at 2 the list goes one step to the lesson at 3.
  EXPECT_EQ(ActionList::currentChapter()->currentIndex, 3);
  // Still one load: the open player took over the new configuration without its scene being loaded
  // again.
  EXPECT_EQ(loads("VideoPlayer"), 1u);
  // The lesson has a configuration of its own, without restart and continue, so Back returns.
  EXPECT_TRUE(shown("Back"));
}

TEST_F(PlayerChapter, RestartReplaysTheGameBeforeTheFilm) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  World::FindPath("ControlsCanvas/Restart")->Get<UiButton>()->Click();
  ASSERT_TRUE(reach("cap1game1"));
  // Restart steps back from the marker at 2 to the game at 1 and opens its scene.
  EXPECT_EQ(ActionList::currentChapter()->currentIndex, 1);
}

TEST_F(PlayerChapter, EndOfAnOutcomeFilmOfABlockingGameWaitsForTheChild) {
  ActionList::currentChapter()->currentIndex = 1;  // still on the game
  ASSERT_TRUE(open());
  ASSERT_TRUE(finished());
  // One second beyond the end gives an automatic move time to happen, if there were one.
  h.RunSeconds(1);
  EXPECT_EQ(Scenes::ActiveName(), "VideoPlayer");
  EXPECT_EQ(ActionList::currentChapter()->currentIndex, 1);
}

TEST_F(Player, ContinueAfterAnOutcomeFilmPlaysTheNextGame) {
  // Two games in a row, as chapter 1 has them: the end of the first moved the list on to the second.
  ActionList::AddCapitol({InterfaceAction(ActionType::MOVIE, "lesson1", ActionSubType::PART),
                          InterfaceAction(ActionType::GAME, "cap1game1", ActionSubType::NONE),
                          InterfaceAction(ActionType::GAME, "cap1game2", ActionSubType::NONE)});
  ActionList::currentChapterIndex() = 0;
  // The list already stands on the second game, with no marker in between.
  ActionList::currentChapter()->currentIndex = 2;
  MovieConfig::Create({.targetMovie = "c1o1g.mp4",
                       .targetScene = "Interface_Capitol",
                       .useLoadingScreen = true,
                       .showRestartAndContinue = true,
                       .useActionListForNavigation = true});
  ASSERT_TRUE(open());
  ASSERT_TRUE(finished());
  h.RunFrames(10);
  EXPECT_EQ(Scenes::ActiveName(), "VideoPlayer") << "the film waits for restart or continue";
  // Here Continue runs the entry the list stands on, so the index remains 2. A step forward first,
  // as from a marker, would pass over cap1game2.
  World::FindPath("ControlsCanvas/Continue")->Get<UiButton>()->Click();
  ASSERT_TRUE(reach("cap1game2"));
  EXPECT_EQ(ActionList::currentChapter()->currentIndex, 2);
}

TEST_F(Player, LessonsPlayOneAfterAnotherThroughTheActionList) {
  ActionList::AddCapitol({InterfaceAction(ActionType::MOVIE, "lesson1", ActionSubType::PART),
                          InterfaceAction(ActionType::MOVIE, "lesson2", ActionSubType::PART)});
  ActionList::currentChapterIndex() = 0;
  // Runs the entry at index 0, which prepares the film's configuration and opens the player; the
  // test creates neither.
  ActionList::currentChapter()->ProccessAction(false);
  ASSERT_TRUE(reach("VideoPlayer"));
  ASSERT_TRUE(playing());
  EXPECT_EQ(video()->Path(), "lesson1.mp4");
  EXPECT_TRUE(shown("ControlsCanvas/ButtonFrame")) << "lesson parts show their controls";
  // No button is pressed: the end of the first film brings up the second one.
  ASSERT_TRUE(h.AwaitWork([&] { return video()->Path() == "lesson2.mp4" && video()->IsPlaying(); }, "the second lesson"));
  // After the last entry the player leaves for Interface.
  ASSERT_TRUE(reach("Interface"));
  EXPECT_EQ(loads("VideoPlayer"), 1u);
  // The index stays on the last entry and does not run past the end of the list.
  EXPECT_EQ(ActionList::currentChapter()->currentIndex, 1);
}

// A film that cannot be played, the error to expect and the scene where the player ends up. A file
// that is missing or cannot be opened leads back to prevScene, Interface. A refused name counts as
// a film passed over and leads on to targetScene, Interface_Capitol.
struct Broken {
  const char* name;
  const char* movie;
  const char* log;
  const char* lands;
};

class PlayerBroken : public Player, public testing::WithParamInterface<Broken> {};

TEST_P(PlayerBroken, LeavesThePlayerWithAClearError) {
  MovieConfig::Create({.targetMovie = GetParam().movie,
                       .targetScene = "Interface_Capitol",
                       .prevScene = "Interface",
                       .useLoadingScreen = true});
  // open() is not used, because it waits for an idle navigator in VideoPlayer, and a failing film
  // may leave that scene before this is seen.
  Navigator::getInstance()->LoadLevel("VideoPlayer");
  ASSERT_TRUE(reach(GetParam().lands));
  // A single load shows that the failure does not lead back into the player in a loop.
  EXPECT_EQ(loads("VideoPlayer"), 1u);
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, GetParam().log)) << GetParam().log;
}

// The corrupt case uses the text file written in SetUp. A name with a folder part is refused even
// when it points below the assets, not just when it climbs out of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerBroken,
    testing::Values(Broken{"missing", "missing.mp4", "Error playing video:FILE_NOT_FOUND", "Interface"},
                    Broken{"corrupt", "broken.mp4", "Error playing video:CANNOT_OPEN", "Interface"},
                    // A name that would leave the assets folder: refused, the player goes on.
                    Broken{"escapes", "../secret.mp4", "Refusing to play \"../secret.mp4\"", "Interface_Capitol"},
                    Broken{"inFolder", "sub/lesson1.mp4", "Refusing to play \"sub/lesson1.mp4\"", "Interface_Capitol"}),
    [](const testing::TestParamInfo<Broken>& i) { return std::string(i.param.name); });

TEST_F(Player, NoConfigurationSendsTheChildToInterface) {
  // No MovieConfig::Create comes before this, so the player finds nothing to play and has no scene
  // names to go by.
  Navigator::getInstance()->LoadLevel("VideoPlayer");
  ASSERT_TRUE(reach("Interface"));
  EXPECT_EQ(loads("VideoPlayer"), 1u);
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "No MovieConfig was found, it was either already consumed, or never created!"));
}

TEST_F(Player, ASecondVideoWhileTheFirstIsCopiedPlaysOnlyTheSecond) {
  // In this mode each film is copied first, and the copies share one temporary name.
  playbackMode(MobileVideoPlaybackMode::FROM_FILE_SYSTEM);
  plain("lesson1.mp4");
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  int ready = 0;
  // Subscribed after the first film is running, so its own Ready is not counted.
  video()->Ready.Subscribe([&](VideoPlayback&) { ++ready; });
  // Two switches in one frame: the second comes while the first copy still owns "kiv_tmp.".
  plain("long.mp4");
  // Makes the running player take the new configuration; the copy is under way as soon as the call
  // returns.
  player()->GetConfig();
  EXPECT_TRUE(player()->IsCopying());
  plain("lesson2.mp4");
  player()->GetConfig();
  ASSERT_TRUE(playing());
  h.RunFrames(10);
  // The copy of long.mp4 is finished but never played, so just the last film reports Ready.
  EXPECT_EQ(ready, 1);
  // Both copies have the same path, so the picture width is what tells the two films apart.
  EXPECT_EQ(video()->Info().width, 160) << "the second video, not the first";
  EXPECT_EQ(fs::path(video()->Path()), fs::absolute(tempCopy()));
  // The first copy runs to its end instead of being cut off, and the second follows it.
  EXPECT_EQ(h.Log().Count("Extracted long.mp4"), 1u);
  EXPECT_EQ(h.Log().Count("Extracted lesson2.mp4"), 1u) << "copied after the first let go of the name";
}

TEST_F(Player, ACopyThatCannotBeWrittenPlaysStraightFromTheAssets) {
  // The data folder sits below a plain file: nothing can be written there, as on a full disk.
  std::ofstream(folders.Root() / "blocked") << "x";
  Paths::OverridePersistentData(folders.Root() / "blocked" / "data");
  // The forced type needs a copy, so the player is sure to meet the write failure.
  plain("lesson1.mp4", Type::FORCED_TEMP_FILE);
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  // The bare name shows that the film was opened from the assets after the copy failed.
  EXPECT_EQ(video()->Path(), "lesson1.mp4");
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Failed to load video from streaming assets!"));
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Playing lesson1.mp4 from the assets instead"));
}

// One key press with the state before it; leaves says whether the player should be on its way out
// afterwards.
struct KeyCase {
  const char* name;
  bool skipable;
  bool viaNavigator;
  bool buttonPressedFirst;
  Key key;
  bool leaves;
};

class PlayerKeys : public Player, public testing::WithParamInterface<KeyCase> {};

TEST_P(PlayerKeys, EscapeAndReturnCutTheVideoShortWhenAllowed) {
  const KeyCase& k = GetParam();
  // The long film runs about 4 s, so in the half second after the key press its own end cannot be
  // mistaken for the effect of the key.
  plain("long.mp4", Type::NORMAL, k.skipable);
  if (k.viaNavigator) {
    ASSERT_TRUE(open());
  } else {
    // Loaded past the navigator, the scene does not count as shown, and keys have no effect yet.
    h.LoadScene("VideoPlayer");
  }
  ASSERT_TRUE(playing());
  if (k.buttonPressedFirst) player()->canClick = false;  // as after a press whose navigation is still under way
  press(k.key);
  h.RunFrames(30);
  // A load that has begun counts as leaving too, since the scene change may take longer than the
  // 30 frames.
  EXPECT_EQ(Scenes::ActiveName() != "VideoPlayer" || Navigator::getInstance()->isLoading(), k.leaves);
}

// Escape and Return act alike except after a button press: Return is then held back with the other
// controls, while Escape still gets the child out.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerKeys,
    testing::Values(KeyCase{"escape", true, true, false, Key::Escape, true},
                    KeyCase{"returnKey", true, true, false, Key::Return, true},
                    KeyCase{"notSkipable", false, true, false, Key::Escape, false},
                    KeyCase{"beforeTheSceneIsShown", true, false, false, Key::Escape, false},
                    KeyCase{"escapeAfterAButton", true, true, true, Key::Escape, true},
                    KeyCase{"returnAfterAButton", true, true, true, Key::Return, false}),
    [](const testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

TEST_F(Player, StopThenPlayLoadsTheVideoAgainFromTheStart) {
  MovieConfig::Create({.targetMovie = "long.mp4",
                       .targetScene = "Interface",
                       .prevScene = "Interface",
                       .useLoadingScreen = true,
                       .showControlUI = true});
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  // Playing for a second first makes the restart visible: the position must fall from above 0.5 s
  // to below 0.2 s.
  h.RunSeconds(1);
  EXPECT_GT(video()->CurrentTime(), 0.5);
  EXPECT_TRUE(shown("ControlsCanvas/ButtonFrame/Pause"));
  World::FindPath("ControlsCanvas/ButtonFrame/Stop")->Get<UiButton>()->Click();
  // Stop unloads the film, unlike Pause, so there is no video to check until Play loads it again.
  EXPECT_FALSE(player()->checkVideo());
  EXPECT_EQ(player()->display->color, Color(0, 0, 0, 1));
  EXPECT_TRUE(shown("ControlsCanvas/ButtonFrame/Play"));
  World::FindPath("ControlsCanvas/ButtonFrame/Play")->Get<UiButton>()->Click();
  ASSERT_TRUE(playing());
  EXPECT_LT(video()->CurrentTime(), 0.2);
  EXPECT_TRUE(shown("ControlsCanvas/ButtonFrame/Pause"));
}

TEST_F(Player, DraggingTheSeekBarPausesSeeksAndPlaysOn) {
  MovieConfig::Create({.targetMovie = "long.mp4",
                       .targetScene = "Interface",
                       .prevScene = "Interface",
                       .useLoadingScreen = true,
                       .showControlUI = true});
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  SceneObject* bar = World::FindPath("ControlsCanvas/ButtonFrame/SeekBar");
  // The bar is scaled in seconds, and its maximum is the length of the film.
  EXPECT_NEAR(bar->Get<UiSlider>()->maxValue, 4.0, 0.05);
  // The pointer is injected in screen coordinates, so the bar's rectangle is converted from its
  // canvas first.
  const Rect r = Canvas::Of(*bar)->ElementScreenRect(*bar);
  const float y = r.y + r.height / 2;
  // t is the share of the bar's width: 0.75 of a film of 4 s is the 3 s expected below.
  auto at = [&](float t) { return Vec2{r.x + r.width * t, y}; };
  // Pressed at 0.70 and then moved to 0.75, so the final position comes from the drag and not from
  // the press.
  Input::InjectButton(0, true, at(0.70f));
  h.RunFrames(1);
  EXPECT_TRUE(player()->seeking);
  Input::InjectMove(at(0.75f));
  h.RunFrames(2);
  EXPECT_FALSE(video()->IsPlaying()) << "paused while the bar is held";
  // The time jumps to the target at once, but the matching picture comes from the decoder thread,
  // which is why it is awaited separately.
  EXPECT_NEAR(video()->CurrentTime(), 3.0, 0.1);
  // Held still: the picture there shows once the decoder has it.
  EXPECT_TRUE(h.AwaitWork([&] { return video()->CurrentFrame() && std::abs(video()->CurrentFrame()->time - 3.0) < 0.05; },
                          "the picture at 3 s after the seek"));
  // Letting go ends the seek and starts playback again without a press on Play.
  Input::InjectButton(0, false, at(0.75f));
  h.RunFrames(2);
  EXPECT_FALSE(player()->seeking);
  EXPECT_TRUE(video()->IsPlaying());
  EXPECT_TRUE(h.Log().Contains("should start seeking!"));
  EXPECT_TRUE(h.Log().Contains("should stop seeking!"));
}

TEST_F(Player, VolumeSliderSetsAndSavesTheMovieVolume) {
  // Saved before the scene opens, so that slider and film both have to pick up the stored value.
  settings().MovieVolume(0.3f);
  plain("long.mp4");
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  auto* slider = World::FindPath("ControlsCanvas/ButtonFrame/Volume")->Get<UiSlider>();
  EXPECT_FLOAT_EQ(slider->Value(), 0.3f);
  EXPECT_FLOAT_EQ(video()->Volume(), 0.3f);
  // One change of the slider reaches the film and the settings within the call, with no frame in
  // between.
  slider->SetValue(0.8f);
  EXPECT_FLOAT_EQ(video()->Volume(), 0.8f);
  EXPECT_FLOAT_EQ(settings().MovieVolume(), 0.8f);
}

TEST_F(Player, ControlsHideAfterFourSecondsAndReturnWithThePointer) {
  MovieConfig::Create({.targetMovie = "long.mp4",
                       .targetScene = "Interface",
                       .prevScene = "Interface",
                       .useLoadingScreen = true,
                       .showControlUI = true});
  ASSERT_TRUE(open());
  ASSERT_TRUE(playing());
  player()->Pause();  // the film is shorter than the wait
  auto* frame = World::FindPath("ControlsCanvas/ButtonFrame")->Get<VideoControlElement>();
  auto* rect = frame->Get<UiRect>();
  const double start = Clock::Time();
  // 600 frames are 10 s at 60 frames a second, an ample limit for a wait of 4 s.
  ASSERT_TRUE(h.RunUntil([&] { return !frame->showing; }, "the controls to hide", 600));
  EXPECT_NEAR(Clock::Time() - start, 4.0, 0.3);
  h.RunSeconds(0.25);
  // The control moves from y = 24 to y = -200 in half a second, so halfway is -88. One frame
  // covers about 7.5 units, and the tolerance of 8 allows for one frame more or less.
  EXPECT_NEAR(rect->anchoredPosition.y, (24 - 200) / 2.0f, 8) << "halfway down after a quarter second";
  // Together 0.55 s, so the move is complete and stops exactly at the hidden position.
  h.RunSeconds(0.3);
  EXPECT_NEAR(rect->anchoredPosition.y, -200, 1e-3);
  Input::InjectMove({300, 300});
  h.RunFrames(2);
  EXPECT_TRUE(frame->showing);
  EXPECT_NEAR(rect->anchoredPosition.y, 24, 1e-3) << "a fully hidden control is back at once";
  Input::InjectButton(0, true, {300, 300});
  // Six seconds are well beyond the hiding time of 4 s, so only the held button can keep the
  // controls in view.
  h.RunSeconds(6);
  EXPECT_TRUE(frame->showing) << "a held button keeps them shown";
  Input::InjectButton(0, false, {300, 300});
}

TEST(VideoControlElement, RefusesAMoveWithoutDistance) {
  Testing::PlayHarness h;
  auto* e = World::Create("Element")->Add<VideoControlElement>();
  // Equal positions give a distance of zero, while the time passed to Hide is valid, so the error
  // comes from the distance alone.
  e->visiblePosition = e->hiddenPosition = {1, 2, 0};
  try {
    e->Hide(0.5f);
    FAIL() << "no error";
  } catch (const std::invalid_argument& err) {
    EXPECT_STREQ(err.what(), "Distance and/or time cannot be 0");
  }
}

TEST(VideoDownloader, IsWithdrawnAndTheStateStaysNotRun) {
  Testing::PlayHarness h;
  // The state is static, so it is read before and after to show that the component leaves it
  // alone.
  EXPECT_EQ(VideoDownloader::VideoState(), VideoDownloader::State::CEHCK_NOT_RUN);
  Scenes::RegisterText("Old", R"({"objects": [{"name": "Downloader", "components": [{"type": "VideoDownloader"}]},
                                               {"name": "Other"}]})");
  ASSERT_TRUE(h.LoadScene("Old"));
  h.RunFrames(2);
  EXPECT_TRUE(h.Log().Contains("Video download has been deprecated!"));
  // The other object in the scene is not affected by the withdrawn component.
  EXPECT_NE(World::Find("Other"), nullptr);
  EXPECT_EQ(VideoDownloader::VideoState(), VideoDownloader::State::CEHCK_NOT_RUN);
  Scenes::Unregister("Old");
}
