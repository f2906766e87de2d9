/*
 * Plays through the built content as a child would, with drawn frames in a hidden window and the
 * loading screen from its template. The fixture points the asset path at the content folder, takes
 * some scene names back from registered text and puts a game that wins itself under cap1game2, so
 * that a whole trip from menu to introduction, game and outro needs no playing. Other tests look
 * at captions, the speaker button and the chapter highlight. The last one goes round several
 * scenes and compares counts of live objects before and after.
 */
#include <filesystem>
#include <map>

#include "../../engine/render/RenderTestSupport.h"
#include "MenuScenes.h"
#include "app/CustomMainGameScript.h"
#include "app/GameSettings.h"
#include "data/SettingsFactory.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Handle.h"
#include "engine/core/Memory.h"
#include "engine/core/World.h"
#include "engine/events/Jobs.h"
#include "engine/events/MainThreadQueue.h"
#include "engine/physics/Physics.h"
#include "engine/render/Texture.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Resources.h"
#include "engine/text/Font.h"
#include "engine/video/VideoPlayback.h"
#include "interface/video/MovieConfig.h"
#include "engine/io/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "interface/ActionList.h"
#include "interface/BackgroundMusic.h"
#include "interface/CapitolInterface.h"
#include "interface/ParentGate.h"
#include "interface/SettingsCanvas.h"
#include "app/VoiceCaptions.h"
#include "app/SayAgainButton.h"
#include "app/VoiceGuide.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

namespace KivTest {
// A game that is won as soon as it is on screen.
class InstantGame : public CustomMainGameScript {
 protected:
  void OnStart() override {
    // The object is handed over as a parameter and not captured: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension. The wait keeps the game from ending while the navigator is still busy loading
    // it.
    StartRoutine([](InstantGame* self) -> Engine::Routine {
      co_await Engine::Until{[] { return !KivUtils::Interface::Navigator::getInstance()->isLoading(); }};
      self->Die();
    }(this));
  }
};
}  // namespace KivTest
// Registered at global scope under its name, so that the scene text in SetUp can ask for
// "InstantGame" as a component type.
KIV_COMPONENT(KivTest::InstantGame);

using namespace Engine;
using namespace KivUtils;
using namespace KivUtils::Interface;

namespace KivTest {
namespace {

// The scenes of the content folder, with the real loading screen.
class ContentScenes : public MenuTest {
 protected:
  void SetUp() override {
    // The scenes are always copied; their pictures and sounds only come with the content build.
    const std::filesystem::path assets(KIV_ASSETS_DIR);
    // Checked before the base SetUp, so a build without content skips the test before anything is
    // opened. One file each stands for the scenes, the atlases and the sounds.
    if (!std::filesystem::exists(assets / "scenes" / "Interface.scene.json") ||
        !std::filesystem::exists(assets / "Atlases" / "Interface.atlas.json") ||
        !std::filesystem::exists(assets / "Sounds" / "captions.json"))
      GTEST_SKIP() << "content not built";
    MenuTest::SetUp();
    // Drawn frames: links in labels are found where they were drawn.
    window = std::make_unique<Testing::HiddenWindow>(1280, 720);
    FrameRenderer::Install();
    Paths::OverrideAssets(KIV_ASSETS_DIR);
    // Text registered under these names is dropped, so that loading them reaches the scene files
    // of the content folder.
    for (const char* s : {"Interface", "Intro", "Interface_Capitol"}) Scenes::Unregister(s);
    Navigator::getInstance()->setLoadingScreenTemplate<LoadingScreen>(ObjectTemplate::Find("LoadingScreen"));
    // From here on cap1game2 is the game that wins itself. A test that wants the real one has to
    // unregister the name first.
    Scenes::RegisterText("cap1game2", R"({"objects": [{"name": "Game", "components": [{"type": "InstantGame"}]}]})");
  }
  // GoogleTest calls this after a skipped SetUp too, when window is still null; resetting it then
  // does nothing.
  void TearDown() override {
    MenuTest::TearDown();
    window.reset();
    Paths::ClearOverrides();
  }
  std::unique_ptr<Testing::HiddenWindow> window;
};

TEST_F(ContentScenes, EveryFramingSceneBuildsCleanly) {
  for (const char* s : {"Interface", "Intro", "Outro", "Interface_Capitol", "DifficultySelector", "Goodbye"}) {
    // Cleared for each scene, so that a warning is blamed on the scene that wrote it.
    h.Log().Clear();
    ASSERT_TRUE(h.LoadScene(s)) << s;
    h.RunFrames(3);
    EXPECT_EQ(h.Log().CountLevel(LogLevel::Warning), 0u) << s << ": " << ::testing::PrintToString(h.Log().Lines(LogLevel::Warning));
    // One error is expected: the chapter screen is opened here by name, with no chapter added to
    // the list, and says so. Other errors fail the test.
    for (const auto& line : h.Log().Lines(LogLevel::Error))
      EXPECT_NE(line.find("chapter screen has no chapter"), std::string::npos) << s << ": " << line;
  }
}

TEST_F(ContentScenes, CaptionsAreSwitchedInTheSettingsPanel) {
  OpenMenu();
  // Each round starts from the opposite of what it wants, so the first one relies on captions
  // being on by default. The values have to alternate, because the tap flips the box instead of
  // setting it.
  for (bool wanted : {false, true, false}) {
    ASSERT_TRUE(h.TapObject("Settings"));
    ASSERT_TRUE(AnswerGate());
    auto* toggle = World::FindPath("SettingsCanvas/Panel/Captions/Box")->Get<UiToggle>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->isOn, !wanted) << "the box shows the stored setting";
    ASSERT_TRUE(h.TapObject("SettingsCanvas/Panel/Captions/Box"));
    EXPECT_EQ(VoiceCaptions::Enabled(), !wanted) << "only Apply stores it";
    ASSERT_TRUE(h.TapObject("SettingsCanvas/Panel/Apply"));
    h.RunSeconds(0.3);
    EXPECT_EQ(VoiceCaptions::Enabled(), wanted);
  }
  RestartSettings();  // the panel keeps the store it was opened with: last
  EXPECT_FALSE(VoiceCaptions::Enabled()) << "switched off, and kept so after a restart";
}

TEST_F(ContentScenes, TheIntroductionHasTheSpeakerButtonForItsLine) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game2/Normal"));
  ASSERT_TRUE(Reach("Intro"));
  // Big enough for a child's finger, clear of the screen's edge.
  SceneObject* button = World::FindPath("SayAgain/Button");
  ASSERT_NE(button, nullptr);
  const Rect r = Canvas::Of(*button)->ElementScreenRect(*button);
  // The window is 1280 wide and the size is judged on a screen 1920 wide, so 120 there means at
  // least 80 pixels here.
  EXPECT_GE(r.width * 1920 / 1280, 120.f);
  EXPECT_LE(r.x + r.width, 1280 * 0.96f);
  EXPECT_GT(r.x, 640.f) << "the top-right corner: the games keep the top-left for their home button";
  EXPECT_EQ(SayAgainButton::Instruction()->Name(), "c1i2");
}

TEST_F(ContentScenes, TheIntroductionOpensItsGameOnlyAfterTheLineAskedAgain) {
  OpenMenu();
  // The real line (the fixture's c1i2 is half a second long).
  ASSERT_TRUE(h.TapObject("Games/cap1game4/Normal"));
  ASSERT_TRUE(Reach("Intro"));
  auto line = [] {
    auto voice = Sound::SoundManager::getInstance()->getAudibleSoundsByLayer("VOICE");
    return voice.empty() ? nullptr : voice[0];
  };
  ASSERT_NE(line(), nullptr);
  const float length = line()->Length();
  ASSERT_GT(length, 1.0f);
  // An ended line also stops the wait, so the check after it makes sure the introduction is still
  // open when the button is tapped.
  ASSERT_TRUE(h.RunUntil([&] { return !line() || line()->Position() > length - 0.3f; }, "the end of the line"));
  ASSERT_EQ(Scenes::ActiveName(), "Intro");
  ASSERT_TRUE(h.TapObject("SayAgain/Button"));
  // With a line of 4 seconds, the tap comes at about 3.7 and this runs 3.5 more. The first playing
  // would have ended long before, while the repeated line still has about half a second to go.
  h.RunSeconds(length - 0.5);
  EXPECT_EQ(Scenes::ActiveName(), "Intro") << "the game opened over the line said again";
  EXPECT_TRUE(VoiceGuide::Speaking());
  ASSERT_TRUE(Reach("cap1game4"));
}

TEST_F(ContentScenes, FromTheMenuThroughAGameAndBack) {
  OpenMenu();
  auto* music = World::FindComponent<BackgroundMusic>();
  ASSERT_NE(music, nullptr);
  ASSERT_NE(music->Playing(), nullptr);
  EXPECT_EQ(music->Playing()->Sound()->ParentLayer()->Name(), "BACKGROUND");

  // The settings panel opens and closes with taps.
  ASSERT_TRUE(h.TapObject("Settings"));
  ASSERT_TRUE(AnswerGate());
  auto* panel = World::FindComponent<SettingsCanvas>(true);
  ASSERT_TRUE(panel->IsShown());
  EXPECT_FALSE(World::FindPath("SettingsCanvas/Panel/Reset")->ActiveSelf());
  // The support link asks the parent gate first.
  ASSERT_TRUE(h.TapObject("SettingsCanvas/Panel/Help"));
  auto* gate = World::FindComponent<ParentGate>(true);
  ASSERT_TRUE(gate->IsShown());
  const int answer = gate->ExpectedAnswer();
  // The answer is typed as two digits, tens first: 42 is tapped as D4 and then D2. The gate has to
  // be answered again here, although it was passed to open the settings.
  ASSERT_TRUE(h.TapObject("ParentGate/Panel/D" + std::to_string(answer / 10)));
  ASSERT_TRUE(h.TapObject("ParentGate/Panel/D" + std::to_string(answer % 10)));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("/index.php?page=support#1"), std::string::npos);
  EXPECT_TRUE(panel->IsShown());
  ASSERT_TRUE(h.TapObject("SettingsCanvas/Panel/Apply"));
  h.RunSeconds(0.3);
  EXPECT_FALSE(panel->IsShown());

  ASSERT_TRUE(h.TapObject("Games/cap1game2/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i2");
  ASSERT_TRUE(Reach("Intro"));
  EXPECT_TRUE(World::FindPath("Pictures/Cap1/G2")->ActiveSelf());
  ASSERT_TRUE(Reach("cap1game2")) << "after the spoken introduction";
  ASSERT_TRUE(Reach("Outro"));
  auto voice = Sound::SoundManager::getInstance()->getAudibleSoundsByLayer("VOICE");
  ASSERT_EQ(voice.size(), 1u);
  EXPECT_EQ(voice[0]->Name(), "c1o2");
  ASSERT_TRUE(h.TapObject("Replay"));
  ASSERT_TRUE(Reach("cap1game2"));
  ASSERT_TRUE(Reach("Outro"));
  ASSERT_TRUE(h.TapObject("Continue"));
  EXPECT_TRUE(Reach("Interface"));
  // The introduction was opened once in the whole trip, so Replay went straight back to the game.
  EXPECT_EQ(Loads("Intro"), 1u);
}

TEST_F(ContentScenes, ChapterScreenHighlightsTheCurrentAction) {
  ActionList::currentChapterIndex() = ActionList::AddCapitol({{ActionType::MOVIE, "cap1part1", ActionSubType::PART},
                                                              {ActionType::GAME, "cap1game1", ActionSubType::NONE},
                                                              {ActionType::MOVIE, "cap1part2", ActionSubType::PART}});
  // Set before the load, since the screen takes its highlight from the list when it opens. Index 1
  // is the game, so the element named Game1 is expected.
  ActionList::currentChapter()->currentIndex = 1;
  ASSERT_TRUE(h.LoadScene("Interface_Capitol"));
  h.RunFrames(2);
  auto* screen = World::FindComponent<CapitolInterface>();
  ASSERT_NE(screen->ActiveELement(), nullptr);
  EXPECT_EQ(screen->ActiveELement()->Name(), "Game1");
  EXPECT_TRUE(World::FindPath("Indicator/Game")->ActiveSelf());
}

// What a visit of a scene may leave behind, counted at the menu (tweens and routines come and go
// with the menu's idle motion; they end with their objects).
struct Held {
  std::map<std::string, std::size_t> counts;
  // Stays 0 where the heap size cannot be told; the comparison at the end is then left out.
  std::size_t heapBytes = 0;
};
Held held() {
  Held h;
  h.counts = {{"objects", World::ObjectCount()},
              {"handles", Tracked::LiveCount()},
              {"pictures", Texture::LiveCount()},
              {"sound clips", AudioClip::LiveCount()},
              {"cached resources", Resources::CachedCount()},
              {"open font faces", Font::OpenFaceCount()},
              {"physics bodies", static_cast<std::size_t>(Physics::BodyCount())},
              {"jobs", Jobs::Pending()},
              {"main-thread queue", MainThreadQueue::PendingCount()},
              {"scene-load listeners", Scenes::SceneLoaded().Count()}};
  h.heapBytes = Memory::HeapInUse();
  return h;
}

// The menu, the magazine, two games and a film, again and again: once the
// first round has filled the caches, a round leaves nothing behind.
TEST_F(ContentScenes, RepeatedVisitsLeaveNothingBehind) {
  if (!std::filesystem::exists(std::filesystem::path(KIV_ASSETS_DIR) / "c1o1g.mp4")) GTEST_SKIP() << "no films built";
  // Without this the self-winning game from SetUp would move on to the outro by itself during the
  // half second spent in it.
  for (const char* s : {"VideoPlayer", "cap1game2"}) Scenes::Unregister(s);  // the real player and game
  OpenMenu();
  auto* navigator = Navigator::getInstance();
  // Each scene is left for the menu again, so a round ends where it began and two snapshots taken
  // after rounds can be compared.
  auto round = [&] {
    for (const char* scene : {"Revista", "cap1game1", "cap1game2"}) {
      navigator->LoadLevel(scene);
      ASSERT_TRUE(Reach(scene));
      h.RunSeconds(0.5);
      navigator->LoadLevel("Interface");
      ASSERT_TRUE(Reach("Interface"));
    }
    // The film and the scene to go to afterwards are set before the player is loaded.
    MovieConfig::Create({.targetMovie = "c1o1g.mp4", .targetScene = "Interface"});
    navigator->LoadLevel("VideoPlayer");
    ASSERT_TRUE(Reach("VideoPlayer"));
    ASSERT_TRUE(h.AwaitWork([] { return World::FindComponent<VideoPlayback>() && World::FindComponent<VideoPlayback>()->IsPlaying(); },
                            "the film to play"));
    h.RunSeconds(0.5);
    h.PressKey(Key::Escape);  // skipped, as a child does
    ASSERT_TRUE(Reach("Interface"));
    h.RunFrames(2);
  };
  // An ASSERT inside the lambda only leaves the lambda, so the caller has to check for it. This
  // first round fills the caches and is not measured.
  ASSERT_NO_FATAL_FAILURE(round());
  const Held before = held();
  for (int i = 0; i < 2; ++i) ASSERT_NO_FATAL_FAILURE(round());
  const Held after = held();
  // The counts must be equal after two more rounds, not just close: one object kept per visit
  // would show as a difference. The heap is allowed to grow by less than 8 MiB, since its size is
  // not exact from round to round.
  for (const auto& [what, count] : before.counts) EXPECT_EQ(after.counts.at(what), count) << what;
  if (before.heapBytes > 0) {  // the C library tells
    EXPECT_LT(after.heapBytes, before.heapBytes + (8u << 20)) << "heap bytes in use: " << before.heapBytes << " then "
                                                              << after.heapBytes;
  }
}

}  // namespace
}  // namespace KivTest
