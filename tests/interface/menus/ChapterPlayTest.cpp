/*
 * Plays chapter 1 of the product configuration from the menu to its end and checks the order of
 * films and games, then checks that the chapter screen has an element for each visual action. Two
 * small components drive the run: WonAtOnce ends a game once loading is over, and FilmPlayer
 * finishes each film after a moment through the real video navigator. FilmPlayer writes film names
 * to a vector owned by the fixture, while a SceneLoaded subscription records the scenes. Both must
 * be set up before the menu opens and released in TearDown.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "../../engine/render/RenderTestSupport.h"
#include "MenuScenes.h"
#include "app/CustomMainGameScript.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "interface/ActionList.h"
#include "interface/CapitolInterface.h"
#include "interface/Element.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "interface/video/MovieConfig.h"
#include "interface/video/VideoPlayerNavigator.h"

namespace KivTest {

// A chapter game that is won as soon as it is on screen.
class WonAtOnce : public CustomMainGameScript {
 protected:
  void OnStart() override {
    // The component is passed as a parameter rather than captured: parameters are copied into the
    // coroutine, while the closure is a temporary that is gone by the time the routine resumes.
    StartRoutine([](WonAtOnce* self) -> Engine::Routine {
      co_await Engine::Until{[] { return !KivUtils::Interface::Navigator::getInstance()->isLoading(); }};
      self->Die();
    }(this));
  }
};

// Stands in for the full-screen player with the real end-of-film navigation: each film "plays"
// for a moment; a game's outcome film then waits for the child, who presses continue.
class FilmPlayer : public Engine::Component {
 public:
  // Points to the fixture's vector, since the component is created from scene text and cannot be
  // handed one. It must be set before a film arrives, because take() uses it without a null check.
  static inline std::vector<std::string>* played = nullptr;

 protected:
  void OnStart() override {
    nav = Object().Add<KivUtils::Interface::DefaultVideoPlayerNavigator>();
    // The hook is static and could be called when this component no longer exists; the handle then
    // yields null and the call does nothing.
    Engine::Handle<FilmPlayer> self(this);
    KivUtils::Interface::ActionList::PlayerTakesConfig() = [self] {
      if (FilmPlayer* p = self.Get()) p->take();
    };
    // Picks up the config that was waiting when the scene loaded; later films come in through the
    // hook.
    take();
  }
  void OnDestroyed() override { KivUtils::Interface::ActionList::PlayerTakesConfig() = nullptr; }

 private:
  // Consumes the waiting config, records its name and starts a routine for that film. With nothing
  // waiting it leaves everything as it is.
  void take() {
    auto config = KivUtils::Interface::MovieConfig::Consume();
    if (!config) return;
    played->push_back(config->targetMovie);
    nav->config = config;
    // A film is seen after the loading screen has gone.
    StartRoutine([](FilmPlayer* self, std::shared_ptr<KivUtils::Interface::MovieConfig> film) -> Engine::Routine {
      co_await Engine::Until{[] { return !KivUtils::Interface::Navigator::getInstance()->isLoading(); }};
      co_await Engine::GameSeconds{0.3};
      // Another film may have been taken during the wait. The routine then stops, as it would
      // otherwise end a film that is not its own.
      if (self->nav->config != film) co_return;
      self->nav->videoDone();
      co_await Engine::GameSeconds{0.3};
      // Continue is pressed only if the same film is still current after videoDone() and it offers
      // the choice; for a film that has already given way to the next one, nothing more happens.
      if (self->nav->config == film && film->showRestartAndContinue) self->nav->doContinue();
    }(this, config));
  }
  KivUtils::Interface::DefaultVideoPlayerNavigator* nav = nullptr;
};

}  // namespace KivTest
KIV_COMPONENT(KivTest::WonAtOnce);
KIV_COMPONENT(KivTest::FilmPlayer);

using namespace Engine;
using namespace KivUtils::Interface;

namespace KivTest {
namespace {

// Chapter 1 of the product configuration, played from the menu's chapter button on the real
// menu and chapter screen; every game of the list is won at once.
class ChapterPlay : public MenuTest {
 protected:
  void SetUp() override {
    const std::filesystem::path assets(KIV_ASSETS_DIR);
    if (!std::filesystem::exists(assets / "scenes" / "Startup.scene.json") ||
        !std::filesystem::exists(assets / "Atlases" / "Interface.atlas.json"))
      GTEST_SKIP() << "content not built";
    MenuTest::SetUp();
    window = std::make_unique<Testing::HiddenWindow>(1280, 720);
    FrameRenderer::Install();
    Paths::OverrideAssets(KIV_ASSETS_DIR);
    // Removes the scenes registered under these names, so that the ones in the content folder are
    // loaded.
    for (const char* s : {"Interface", "Interface_Capitol"}) Scenes::Unregister(s);
    Navigator::getInstance()->setLoadingScreenTemplate<LoadingScreen>(ObjectTemplate::Find("LoadingScreen"));
    FilmPlayer::played = &moviesPlayed;
    Scenes::RegisterText("VideoPlayer", R"({"objects": [{"name": "Player", "components": [{"type": "FilmPlayer"}]}]})");
    // The product configuration alone, as the start-up scene holds it.
    std::ifstream in(assets / "scenes" / "Startup.scene.json");
    const auto startup = nlohmann::json::parse(in);
    // If no ProductConfig is found, config stays null and the assertion below stops the set-up.
    for (const auto& o : startup["objects"])
      for (const auto& c : o.value("components", nlohmann::json::array()))
        if (c["type"] == "ProductConfig") config = c;
    ASSERT_TRUE(config.is_object());
    // The extra braces make both objects and components arrays with a single entry, the shape a
    // scene text needs.
    nlohmann::json scene = {{"objects", {{{"name", "CONFIG"}, {"components", {config}}}}}};
    Scenes::RegisterText("Config", scene.dump());
    ASSERT_TRUE(h.LoadScene("Config"));
    h.RunFrames(1);
    // Subscribed after the Config scene has loaded, so the record begins with what the test itself
    // opens.
    loads = Scenes::SceneLoaded().Subscribe([this](const std::string& s) { scenes.push_back(s); });
  }
  void TearDown() override {
    // The id stays 0 when SetUp skipped or failed early, and TearDown runs even then. The
    // subscription captures this, so it must not outlive the fixture.
    if (loads) Scenes::SceneLoaded().Unsubscribe(loads);
    FilmPlayer::played = nullptr;
    MenuTest::TearDown();
    window.reset();
    Paths::ClearOverrides();
  }
  std::unique_ptr<Testing::HiddenWindow> window;
  nlohmann::json config;
  std::vector<std::string> scenes;
  Engine::SubscriptionId loads = 0;
};

TEST_F(ChapterPlay, FromTheChapterButtonThroughEveryFilmAndGameBackToTheMenu) {
  const auto& elements = config["chapters"][0]["elements"];
  std::vector<std::string> films, games;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto& e = elements[i];
    const std::string target = e["target"];
    if (e["type"] == "MOVIE") films.push_back(target + ".mp4");
    if (e["type"] != "GAME") continue;
    // A game cannot be the last entry, because the entry after it is examined next.
    ASSERT_LT(i + 1, elements.size());
    EXPECT_NE(elements[i + 1]["type"], "MOVIE")
        << "a film right after the game " << target << " needs a NONE action between them, or the game's outcome film is lost";
    games.push_back(target);
    // The outcome film takes the game's number: in cap1game2 the word game starts at 4, so the
    // text from 8 on is 2 and the film is c1o2g.mp4.
    films.push_back("c1o" + target.substr(target.find("game") + 4) + "g.mp4");
    // Replaces the game's scene by one that is won without any play.
    Scenes::RegisterText(target, R"({"objects": [{"name": "Game", "components": [{"type": "WonAtOnce"}]}]})");
  }
  ASSERT_GE(games.size(), 2u);

  OpenMenu();
  ASSERT_TRUE(h.TapObject("cap1"));
  ASSERT_TRUE(Reach("Interface_Capitol"));
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Play"));
  // The film count is already complete when the last film starts, so the menu must also be active
  // and fully loaded.
  ASSERT_TRUE(h.RunUntil([&] { return moviesPlayed.size() == films.size() && Scenes::ActiveName() == "Interface" &&
                                      !Navigator::getInstance()->isLoading(); },
                         "the chapter to be played through"))
      << ::testing::PrintToString(moviesPlayed) << ::testing::PrintToString(scenes);
  EXPECT_EQ(moviesPlayed, films);
  std::vector<std::string> gamesLoaded;
  // Searching backwards from position 0 matches only at the start of the name, so this is a prefix
  // test.
  for (const auto& s : scenes)
    if (s.rfind("cap1game", 0) == 0) gamesLoaded.push_back(s);
  EXPECT_EQ(gamesLoaded, games) << "each game once, in the list's order";
  EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "Outro"), 0) << "chapter games end with their films";
  EXPECT_EQ(ActionList::currentChapterIndex(), -1) << "the menu closed the chapter";
}

// Every film and game of the chapter has its element on the chapter screen, so whatever the list
// stands on is highlighted and can be played again from there.
TEST_F(ChapterPlay, TheChapterScreenShowsAnElementForEveryFilmAndGameOfTheList) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("cap1"));
  ASSERT_TRUE(Reach("Interface_Capitol"));
  h.RunFrames(2);
  auto* screen = World::FindComponent<CapitolInterface>();
  ASSERT_NE(screen, nullptr);
  auto* chapter = ActionList::currentChapter();
  ASSERT_NE(chapter, nullptr);
  std::size_t visual = 0;
  for (std::size_t i = 0; i < chapter->actions.size(); ++i) {
    // Actions without an element, such as markers, parse to null and are not counted as visual.
    auto wanted = chapter->actions[i].parser().parse(chapter->actions[i]);
    if (!wanted) continue;
    ++visual;
    const auto& shown = screen->currentCapitolElements();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const Engine::Handle<Element>& e) { return e.Get() && e.Get()->isSameElementMetadata(wanted.get()); }))
        << chapter->actions[i].target << " has no element on the chapter screen";
    // The index is set by hand, so SelectActive() has to be called for the screen to follow it.
    chapter->currentIndex = static_cast<int>(i);
    screen->SelectActive();
    ASSERT_NE(screen->ActiveELement(), nullptr) << chapter->actions[i].target;
    EXPECT_TRUE(screen->ActiveELement()->isSameElementMetadata(wanted.get())) << chapter->actions[i].target;
  }
  // The loop shows that each visual action has an element; equal counts also rule out a surplus
  // element.
  EXPECT_EQ(visual, screen->currentCapitolElements().size()) << "no element without its action";
}

}  // namespace
}  // namespace KivTest
