/*
 * Drives the song screen and the menu's spoken names with the built content. Taps and pointer
 * moves go in through the harness, frames run, and the checks then read the AudioPlayer, the
 * sounds audible on the VOICE layer, the settings and the log. Tests start from the menu, and
 * those about songs go on through OpenSongs, so scene changes pass through the Navigator and the
 * real LoadingScreen. AudioPlayer::globalIndex is static and outlives a scene, so the fixture puts
 * it back to 1 on both sides of a test.
 */
#include <filesystem>

#include "../../engine/render/RenderTestSupport.h"
#include "MenuScenes.h"
#include "app/SongCaptions.h"
#include "app/SongList.h"
#include "data/SettingsFactory.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/Canvas.h"
#include "engine/render/ScreenPoints.h"
#include "interface/ActionList.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/AudioPlayer.h"
#include "sound/NameSayer.h"
#include "sound/SoundManager.h"

using namespace Engine;
using namespace KivUtils;
using namespace KivUtils::Interface;
using KivUtils::Sound::AudioPlayer;
using KivUtils::Sound::SoundManager;

namespace KivTest {
namespace {

// The menu and the song screen of the content folder, with the real loading screen.
class SongScreen : public MenuTest {
 protected:
  void SetUp() override {
    const std::filesystem::path assets(KIV_ASSETS_DIR);
    // Checked before anything is set up: a skip returns from SetUp here and the test body does not
    // run, though TearDown still does.
    if (!std::filesystem::exists(assets / "scenes" / "SongPlayer.scene.json") ||
        !std::filesystem::exists(assets / "Songs" / "cap5_words.json"))
      GTEST_SKIP() << "content not built";
    MenuTest::SetUp();
    window = std::make_unique<Testing::HiddenWindow>(1280, 720);
    FrameRenderer::Install();
    Paths::OverrideAssets(KIV_ASSETS_DIR);
    for (const char* s : {"Interface", "Interface_Capitol"}) Scenes::Unregister(s);
    Navigator::getInstance()->setLoadingScreenTemplate<LoadingScreen>(ObjectTemplate::Find("LoadingScreen"));
    AudioPlayer::globalIndex = 1;
  }
  void TearDown() override {
    MenuTest::TearDown();
    // Released after the base teardown, which therefore still runs with the window alive. After a
    // skip the pointer is empty and the reset does nothing.
    window.reset();
    Paths::ClearOverrides();
    AudioPlayer::globalIndex = 1;
  }
  std::unique_ptr<Testing::HiddenWindow> window;
  AudioPlayer* player() { return World::FindComponent<AudioPlayer>(); }
  // A failed ASSERT in here ends only this helper, not the test that called it.
  void OpenSongs() {
    OpenMenu();
    ASSERT_TRUE(h.TapObject("songs"));
    ASSERT_TRUE(Reach("SongPlayer"));
    h.RunFrames(2);
  }
  // The path must exist, because the lookup is dereferenced unchecked. An object without a screen
  // point gives {0, 0}.
  Vec2 at(const std::string& path) {
    auto p = ScreenPoints::Of(*World::FindPath(path));
    return p ? *p : Vec2{};
  }
  bool shown(const std::string& path) { return World::FindPath(path)->ActiveSelf(); }
};

// Picks the songs in turn without leaving the screen, so from song 2 on each tap also has to
// replace the song already playing.
TEST_F(SongScreen, EverySongCanBePickedAndPlaysWithItsWords) {
  OpenSongs();
  ASSERT_NE(player(), nullptr);
  for (int song = 1; song <= 5; ++song) {
    SCOPED_TRACE("song " + std::to_string(song));
    ASSERT_TRUE(h.TapObject("Songs/song" + std::to_string(song)));
    h.RunFrames(1);
    EXPECT_EQ(AudioPlayer::globalIndex, song);
    ASSERT_NE(player()->sound, nullptr);
    EXPECT_EQ(player()->sound->Name(), "cap" + std::to_string(song));
    EXPECT_EQ(player()->sound->Sound()->ParentLayer()->Name(), "VOICE");
    // Songs count from 1 but pictures from 0: song 3 plays "cap3" and shows child 2.
    EXPECT_EQ(player()->image->CurrentChildIndex(), static_cast<std::uint32_t>(song - 1));
    EXPECT_TRUE(shown("Songs/song" + std::to_string(song) + "/Ring"));
    EXPECT_EQ(SoundManager::getInstance()->getAudibleSoundsByLayer("VOICE").size(), 1u) << "one song at a time";
    EXPECT_NEAR(player()->seekBar->maxValue, player()->rAudio->Length(), 1e-3);
    // The first line of words shows while it is sung.
    const auto lines = SongCaptions::Read(song);
    ASSERT_FALSE(lines.empty());
    // Lands 0.3 s inside the line instead of on its edge, then gives the captions two frames to
    // follow.
    player()->sound->SetPosition(lines[0].start + 0.3f);
    h.RunFrames(2);
    EXPECT_EQ(World::FindComponent<SongCaptions>()->Showing(), lines[0].text);
  }
}

// One long run on a single song; each stage relies on the state the one before it left, so the
// order matters.
TEST_F(SongScreen, PausePlaySeekStopAndItsOwnVolume) {
  OpenSongs();
  AudioPlayer* p = player();
  ASSERT_NE(p->sound, nullptr);
  EXPECT_TRUE(shown("Controls/Pause"));
  EXPECT_FALSE(shown("Controls/Play"));

  // Pause keeps the place; play goes on from there.
  h.RunSeconds(1.0);
  ASSERT_TRUE(h.TapObject("Controls/Pause"));
  const float pausedAt = p->sound->Position();
  EXPECT_FALSE(p->sound->isPlaying());
  EXPECT_TRUE(shown("Controls/Play"));
  h.RunSeconds(0.5);
  EXPECT_NEAR(p->sound->Position(), pausedAt, 0.05);

  // Seeking while paused moves the song but does not start it.
  const Vec2 seek = at("Controls/Seek");
  // Press and release need a frame between them, or the seeking flag could not be seen set. The
  // press hits the middle of the bar, so a 120 s song should land at 60 s, give or take one
  // second.
  h.PointerDown(seek);
  h.RunFrames(1);
  EXPECT_TRUE(p->seeking);
  h.PointerUp(seek);
  h.RunFrames(1);
  EXPECT_FALSE(p->seeking);
  EXPECT_NEAR(p->sound->Position(), p->seekBar->maxValue / 2, 1.0);
  EXPECT_FALSE(p->sound->isPlaying());
  EXPECT_EQ(h.Log().Count("should start seeking!"), 1u);

  ASSERT_TRUE(h.TapObject("Controls/Play"));
  EXPECT_TRUE(p->sound->isPlaying());
  // Seeking while playing goes on playing at the new place.
  h.PointerDown(seek);
  h.RunFrames(1);
  h.PointerUp(seek);
  h.RunFrames(1);
  EXPECT_TRUE(p->sound->isPlaying());
  // The one-second tolerance also covers what is played during the frames after the release.
  EXPECT_NEAR(p->sound->Position(), p->seekBar->maxValue / 2, 1.0);

  // The volume slider sets the song's own volume and keeps it as the movie volume.
  p->volume->SetValue(0.4f);
  EXPECT_FLOAT_EQ(p->sound->ActualVolume(), 0.4f);
  EXPECT_FLOAT_EQ(Data::SettingsFactory::Settings()->MovieVolume(), 0.4f);
  // Reading again after the settings restart shows that the volume was stored and not just held in
  // memory.
  RestartSettings();
  EXPECT_FLOAT_EQ(Data::SettingsFactory::Settings()->MovieVolume(), 0.4f) << "saved";

  // Stop forgets the song: the next play starts from the beginning.
  ASSERT_TRUE(h.TapObject("Controls/Stop"));
  // From here until the next Play there is no sound object, so p->sound must not be dereferenced
  // in between.
  EXPECT_EQ(p->sound, nullptr);
  h.RunFrames(1);
  EXPECT_FLOAT_EQ(p->seekBar->Value(), 0);
  ASSERT_TRUE(h.TapObject("Controls/Play"));
  ASSERT_NE(p->sound, nullptr);
  EXPECT_LT(p->sound->Position(), 0.2f);
  EXPECT_FLOAT_EQ(p->volume->Value(), 0.4f) << "the saved volume comes back";
  EXPECT_FLOAT_EQ(p->sound->ActualVolume(), 0.4f);
}

TEST_F(SongScreen, AFinishedSongShowsPlayAgain) {
  OpenSongs();
  AudioPlayer* p = player();
  // Jumps to 0.2 s before the end so that the song runs out by itself. The player then drops its
  // sound, just as Stop makes it do.
  p->sound->SetPosition(p->seekBar->maxValue - 0.2f);
  ASSERT_TRUE(h.RunUntil([&] { return p->sound == nullptr; }, "the end of the song"));
  h.RunFrames(1);
  EXPECT_TRUE(shown("Controls/Play"));
  EXPECT_FALSE(shown("Controls/Pause"));
}

// The same button has two destinations, chosen by whether a chapter is open when it is pressed.
TEST_F(SongScreen, BackGoesHomeOrToTheOpenChapter) {
  OpenSongs();
  ASSERT_TRUE(h.TapObject("Back"));
  ASSERT_TRUE(Reach("Interface"));
  EXPECT_EQ(SoundManager::getInstance()->getAudibleSoundsByLayer("VOICE").size(), 0u) << "the song stops";

  ActionList::AddCapitol({{ActionType::MOVIE, "cap1part1", ActionSubType::PART}});
  Navigator::getInstance()->LoadLevel("SongPlayer");
  ASSERT_TRUE(Reach("SongPlayer"));
  // currentChapterIndex() returns a reference, so this assignment opens the chapter added above.
  // It is done once the song screen is up, just before Back is pressed.
  ActionList::currentChapterIndex() = 0;
  h.RunFrames(1);
  ASSERT_TRUE(h.TapObject("Back"));
  EXPECT_TRUE(Reach("Interface_Capitol"));
}

TEST_F(SongScreen, MenuButtonsSayTheirNamesWhileThePointerRestsOnThem) {
  OpenMenu();
  auto voice = [] { return SoundManager::getInstance()->getAudibleSoundsByLayer("VOICE"); };
  struct Case {
    std::string button, clip;
  };
  // "cap1game1" is also the beginning of "cap1game16", so the pair shows that the whole name picks
  // the clip.
  for (const Case& c : {Case{"Games/cap1game1", "cap1game1"}, Case{"Games/cap1game16", "cap1game16"},
                        Case{"cap1", "cap1"}, Case{"songs", "songs"}}) {
    SCOPED_TRACE(c.button);
    // A finger resting on the button (a mouse pointer hovering does the same).
    h.PointerDown(at(c.button));
    h.RunFrames(2);
    auto playing = voice();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0]->Name(), c.clip);
    // Leaving before the release keeps the press from counting as a tap, which would open the
    // button's screen.
    h.PointerMove({2, 2});  // off every button
    h.RunFrames(2);
    EXPECT_TRUE(voice().empty()) << "the name stops when the pointer leaves";
    h.PointerUp({2, 2});
    h.RunFrames(1);
  }
}

// No clip matches this object's name, so entering logs an error and leaves playingSound null;
// leaving must then cope with that null.
TEST_F(SongScreen, NameSayerWithoutItsClipSaysNothing) {
  OpenMenu();
  auto* sayer = World::Create("Unnamed picture")->Add<Sound::NameSayer>();
  h.RunFrames(1);
  sayer->mouseEnter();
  EXPECT_EQ(sayer->playingSound, nullptr);
  EXPECT_GE(h.Log().Count("Invalid parameters:"), 1u);
  sayer->mouseExit();
}

TEST_F(SongScreen, ChapterButtonOpensChapterOneOnTheChapterScreen) {
  ActionList::AddCapitol({{ActionType::MOVIE, "cap1part1", ActionSubType::PART},
                          {ActionType::GAME, "cap1game1", ActionSubType::NONE},
                          {ActionType::MOVIE, "cap1part2", ActionSubType::PART}});
  // Starts on the last of the three steps, so that the return to 0 can be seen.
  ActionList::chapters()[0]->currentIndex = 2;
  OpenMenu();
  ASSERT_TRUE(h.TapObject("cap1"));
  EXPECT_EQ(ActionList::currentChapterIndex(), 0);
  EXPECT_EQ(ActionList::chapters()[0]->currentIndex, 0) << "the chapter starts again";
  ASSERT_TRUE(Reach("Interface_Capitol"));
  h.RunFrames(2);
  EXPECT_TRUE(World::FindPath("Chapters/Cap1")->ActiveSelf());
}

}  // namespace
}  // namespace KivTest
