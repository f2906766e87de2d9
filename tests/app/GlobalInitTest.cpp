/*
 * Plays the start-up sequence from a small scene up to the logo video, or to a game named
 * directly, and checks the state it leaves in the settings, sounds, chapters, platform and movie
 * configuration. The fixture redirects the network probes and sets the arguments before a harness
 * loads the scene, because start-up reads them as it runs. The tests then advance frames until the
 * awaited scene is active. A last test fills the product's singletons and checks that resetting
 * the loop empties or replaces them.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "TempFolder.h"
#include "app/CustomMainGameScript.h"
#include "app/GameSettings.h"
#include "app/GlobalInit.h"
#include "app/Outro.h"
#include "app/ProductConfig.h"
#include "data/ConnectivityChecker.h"
#include "data/Endpoints.h"
#include "data/SaveDataManager.h"
#include "data/SettingsFactory.h"
#include "engine/app/Application.h"
#include "engine/app/Platform.h"
#include "engine/audio/Mixer.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Scenes.h"
#include "interface/ActionList.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "interface/navigation/Navigator.h"
#include "interface/video/MovieConfig.h"
#include "logging/KIVLogger.h"
#include "sound/SoundManager.h"

using namespace Engine;
using namespace KivUtils;

// Adds nothing to its base class. It gives the scene text a registered type to name, so that the
// shared game behaviour can be run without a real game.
class StartupTestGame : public CustomMainGameScript {};
KIV_COMPONENT(StartupTestGame);

namespace {

// The smallest scene that start-up can run from. PRODUCT_NAME and PACKAGE_NAME are left out on
// purpose, since the test expects the warning that lists them. Two of the three chapters are
// empty, yet all three must be counted.
const char* kStartup = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "KIVCam"}]},
  {"name": "GLOBAL_INIT", "components": [{"type": "GlobalInit", "loadingScreenTemplate": "LoadingScreen"}]},
  {"name": "CONFIG", "components": [{"type": "ProductConfig", "VERSION_STRING": "9.8.7",
     "chapters": [{"elements": [{"type": "GAME", "target": "cap1game1"}]}, {"elements": []}, {"elements": []}]}]}]})";

struct StartCase {
  const char* name;
  bool servicesFail;
  bool offlineVideo;
  bool qualityAlreadySaved;
};

// GoogleTest finds this overload by the namespace of StartCase and prints the case name in its
// messages; without it the parameter would appear as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class Startup : public ::testing::Test {
 protected:
  // The product's own singletons start clean with each harness (the loop's reset); the stand-in
  // online services do not.
  void SetUp() override {
    OnlineServices::ResetForTests();
    // The connectivity probes go to a closed loopback port: refused at once, never outside.
    Data::Endpoints e = Data::Endpoints::BuildDefaults();
    e.publisherSite = "http://127.0.0.1:9";
    e.publisherApi = "http://127.0.0.1:9";
    e.probes.fill("http://127.0.0.1:9");
    Data::Endpoints::Override(e);
    Platform::ResetForTests();
    Application::SetArguments({"kiv", "disable_connectivity"});  // never probe outside hosts in tests
    Scenes::RegisterText("StartupTest", kStartup);
    Scenes::RegisterText("VideoPlayer", R"({"objects": [{"name": "Player"}]})");
  }
  void TearDown() override {
    OnlineServices::ResetForTests();
    Data::Endpoints::Reset();
    Application::SetArguments({});
  }
  // As a member it is created before SetUp and destroyed after TearDown, so it outlasts the
  // harness that each test creates as a local.
  Testing::TempAppFolders folders;
};

class StartupSequence : public Startup, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartupSequence, ReachesTheLogoInOrder) {
  const StartCase c = GetParam();
  OnlineServices::Configure({0.1, c.servicesFail, false});
  // The store is touched only by cases that need something saved. The quality saved is the
  // platform's current level, so start-up should find nothing to change.
  if (c.offlineVideo || c.qualityAlreadySaved) {
    auto& store = Data::SaveDataManager::getInstance();
    store.OfflineVideoStorage(c.offlineVideo);
    if (c.qualityAlreadySaved) store.QualityLevel(Platform::QualityLevel());
    Data::SaveDataManager::ResetForTests();  // start-up reads what was saved
  }
  Testing::PlayHarness h;
  // Counted before the scene loads, so that a later difference can only come from start-up itself.
  const auto qualityChanges = Platform::QualityLevelChanges();
  ASSERT_TRUE(h.LoadScene("StartupTest"));
  ASSERT_TRUE(h.RunUntil([] { return Scenes::ActiveName() == "VideoPlayer"; }, "the video scene"));

  // Log lines in the order the sequence writes them.
  std::vector<std::string> wanted{"VERSION:9.8.7", c.servicesFail ? "False" : "True", "Client has right version.",
                                  "Loading:VideoPlayer"};
  auto messages = h.Log().Messages();
  // Walks the log once and moves on only when the next wanted line turns up, so other lines may
  // lie between. With the services down, "VERSION:9.8.7" moves at to 1 and "False" to 2. A line
  // that comes too early is passed over, and at then stays below 4.
  std::size_t at = 0;
  for (auto& m : messages)
    if (at < wanted.size() && m.text == wanted[at]) ++at;
  EXPECT_EQ(at, wanted.size()) << "missing or out of order: " << (at < wanted.size() ? wanted[at] : "");

  EXPECT_TRUE(Platform::RunInBackground());
  EXPECT_EQ(Platform::SleepTimeout(), Platform::NeverSleep);
  EXPECT_FALSE(Interface::FullscreenPlayerDebug());
  ASSERT_NE(Data::SettingsFactory::Settings(), nullptr);
  EXPECT_EQ(Interface::ActionList::chapters().size(), 3u);
  ASSERT_NE(ProductConfig::getInstance(), nullptr);
  EXPECT_TRUE(ProductConfig::getInstance()->Object().IsKeptAcrossScenes());
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "The following are/is UNDEFINED: PRODUCT_NAME,PACKAGE_NAME"));
  // The connectivity check starts unless videos are stored offline.
  EXPECT_EQ(Data::ConnectivityChecker::Status() != Data::ConnectivityStatus::NOT_CHECKED, !c.offlineVideo);
  // Only this case says anything about quality changes; the others leave the count open.
  if (c.qualityAlreadySaved) {
    EXPECT_EQ(Platform::QualityLevelChanges(), qualityChanges);
  }
  // Let the probes finish: no thread of theirs may outlive the test.
  h.AwaitWork([] { return Data::ConnectivityChecker::Status() != Data::ConnectivityStatus::CHECKING; },
              "the connectivity check to end");
  // A volume changed in the settings reaches its layer at once.
  Data::SettingsFactory::Settings()->sfxVolume(0.3f);
  EXPECT_FLOAT_EQ(Sound::SoundManager::getInstance()->getLayerByName("SFX")->Volume(), 0.3f);
  // The logo's configuration waits for the player.
  auto cfg = Interface::MovieConfig::Consume();
  // Stops the test here on null, because the checks below dereference the pointer.
  ASSERT_NE(cfg, nullptr);
  EXPECT_EQ(cfg->targetMovie, "logo.mp4");
  EXPECT_EQ(cfg->targetScene, "Interface");
  EXPECT_FALSE(cfg->skipable);
  EXPECT_EQ(cfg->type, Interface::MovieConfig::MovieType::FORCED_TEMP_FILE);
  EXPECT_TRUE(cfg->hideBackButton);
}

// The first case is the baseline, and each of the others turns on one flag, so a failure points to
// that flag. The names become part of the test names and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StartupSequence,
                         ::testing::Values(StartCase{"ServicesUp", false, false, false},
                                           StartCase{"ServicesDown", true, false, false},
                                           StartCase{"OfflineVideos", false, true, false},
                                           StartCase{"QualityAlreadySaved", false, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Half a second of one-channel silence: kRate / 2 samples played at kRate a second. That is long
// enough for the clip to be still playing when the test looks for it a couple of frames later.
std::shared_ptr<AudioClip> silence(const std::string& name) {
  return AudioClip::FromSamples(name, std::vector<float>(Mixer::kRate / 2, 0.0f), 1, Mixer::kRate);
}

// A game opened by name on the command line is the chosen game, as when its menu button is
// tapped: its closing scene speaks that game's line, and "play again" opens that game.
TEST_F(Startup, AGameOpenedByNameClosesWithItsOwnLineAndPlaysAgain) {
  OnlineServices::Configure({0.1, false, false});
  // The defaults name game 1 while the test opens game 5, so a start-up that forgot to store the
  // choice would show up in the checks of Game and Intro.
  GameSettings::Intro = "c1i1";  // what a fresh run holds
  GameSettings::Game = "cap1game1";
  const std::string camera = R"({"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]})";
  Scenes::RegisterText("cap1game5", R"({"objects": [)" + camera + R"(, {"name": "Game", "components": [{"type": "StartupTestGame"}]}]})");
  Scenes::RegisterText("Outro", R"({"objects": [)" + camera + R"(, {"name": "Outro", "components": [{"type": "Outro"}]}]})");
  Testing::PlayHarness h;
  // Both closing lines are provided. If the default game were still the chosen one, c1o1 would
  // play and the name check would tell which line was wrong.
  Resources::Provide<AudioClip>("Sounds/Outros/c1o5", silence("c1o5"));
  Resources::Provide<AudioClip>("Sounds/Outros/c1o1", silence("c1o1"));
  // Must be set before the scene loads, since it sends start-up to this scene in place of the logo
  // video.
  GlobalInit::DirectScene = "cap1game5";
  ASSERT_TRUE(h.LoadScene("StartupTest"));
  ASSERT_TRUE(h.RunUntil([] { return Scenes::ActiveName() == "cap1game5"; }, "the game named"));
  EXPECT_EQ(GameSettings::Game, "cap1game5");
  EXPECT_EQ(GameSettings::Intro, "c1i5");

  World::FindComponent<StartupTestGame>()->Die();
  ASSERT_TRUE(h.RunUntil([] { return Scenes::ActiveName() == "Outro"; }, "the closing scene"));
  // Gives the closing scene time to start its voice line before the audible sounds are listed.
  h.RunFrames(2);
  auto voice = Sound::SoundManager::getInstance()->getAudibleSoundsByLayer(Sound::SoundManager::VOICE);
  ASSERT_EQ(voice.size(), 1u);
  EXPECT_EQ(voice[0]->Name(), "c1o5");
  // The new scene can be active while the navigator is still busy with it, so the test waits for
  // loading to end before it asks for another scene.
  ASSERT_TRUE(h.RunUntil([] { return !Interface::Navigator::getInstance()->isLoading(); }, "the closing scene shown"));
  World::FindComponent<Outro>()->Replay(nullptr, Events::MouseEventType::CLICK);
  EXPECT_TRUE(h.RunUntil([] { return Scenes::ActiveName() == "cap1game5"; }, "the same game again"));
  h.AwaitWork([] { return Data::ConnectivityChecker::Status() != Data::ConnectivityStatus::CHECKING; },
              "the connectivity check to end");
  Scenes::Unregister("cap1game5");
  Scenes::Unregister("Outro");
}

}  // namespace

// Gives each singleton some state that a reset must remove, resets the loop, and then looks for
// leftovers.
TEST(LoopReset, StartsEveryProductSingletonAfresh) {
  Testing::TempAppFolders folders;
  Testing::PlayHarness h;
  Interface::ActionList::currentChapterIndex() = Interface::ActionList::AddCapitol({});
  Interface::MovieConfig::Create(
      {.targetMovie = "c1p1", .targetScene = "Interface", .prevScene = "Interface", .useLoadingScreen = true});
  Sound::SoundManager::getInstance();
  Data::SettingsFactory::SetSettingsReference(&Data::SaveDataManager::getInstance());
  Interface::Navigator* navigator = Interface::Navigator::getInstance();
  // A handle tells whether the old object is gone. Comparing raw pointers could mislead, because a
  // new navigator may be placed at the same address.
  const Engine::Handle<Interface::Navigator> before(navigator);
  // The hub is told apart by its generation number for the same reason: a new one must report a
  // different number, wherever it lies in memory.
  const auto hub = Interface::NavigationEventSystem::getInstance()->generation();
  // The handler does nothing; it is there only so that the reset has a subscriber to drop.
  Data::ConnectivityChecker::StateChanged.Subscribe([](Data::ConnectivityStatus) {});

  Loop::ResetState();

  EXPECT_EQ(Interface::ActionList::currentChapter(), nullptr);
  EXPECT_FALSE(Interface::MovieConfig::Exists());
  EXPECT_EQ(Sound::SoundManager::Current(), nullptr);
  EXPECT_EQ(Data::SettingsFactory::Settings(), nullptr);
  EXPECT_TRUE(before.IsStale()) << "the navigator was kept";
  EXPECT_NE(Interface::NavigationEventSystem::getInstance()->generation(), hub) << "the hub was kept";
  EXPECT_FALSE(Data::ConnectivityChecker::StateChanged.HasSubscribers());
}
