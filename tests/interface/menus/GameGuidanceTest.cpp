#include <gtest/gtest.h>

#include <string>

#include "GameScenes.h"
#include "app/SayAgainButton.h"
#include "app/VoiceGuide.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "games/decorate_flower_pack/DecorateFlowerPack.h"
#include "games/discover_jobs/DiscoverJobs.h"
#include "games/find_the_animals/FindTheAnimals.h"
#include "sound/SoundManager.h"

using namespace Engine;
using KivUtils::Sound::SoundManager;

namespace KivTest {
namespace {

struct GameRow {
  const char* scene;
  const char* atlas;
};
// Every game of the chapter.
const GameRow kGames[] = {{"cap1game1", "Food"},    {"cap1game2", "Homes"},       {"cap1game3", "Monkeys"},
                          {"cap1game4", "FindAnimals"}, {"cap1game5", "Differences"}, {"cap1game6", "Balloons"}, {"cap1game7", "Bouquet"},
                          {"cap1game8", "Jobs"},
                          {"cap1game9", "Monster"}, {"cap1game10", "Eggs"},       {"cap1game11", "Salad"},
                          {"cap1game12", "Trash"},  {"cap1game13", "Garden"},     {"cap1game14", "Carousel"},
                          {"cap1game15", "Carousel"}, {"cap1game16", "Run"}};

class EveryGame : public GameTest, public ::testing::WithParamInterface<GameRow> {
 protected:
  EveryGame() {
    gameScene = GetParam().scene;
    gameAtlas = GetParam().atlas;
    fixedSeed = 3;
  }
  // The line the game asks with now: the thing it names where it names one, else its introduction.
  std::string askedLine() const {
    if (auto* g = World::FindComponent<FindTheAnimals>())
      return g->AskedAnimal() < 0 ? "" : g->_clips[static_cast<std::size_t>(g->AskedAnimal())]->Name();
    if (auto* g = World::FindComponent<DiscoverJobs>())
      return g->CurrentJobIndex() < 0 ? "" : g->_clips[static_cast<std::size_t>(g->CurrentJobIndex())]->Name();
    if (auto* g = World::FindComponent<DecorateFlowerPack>())
      if (g->AskedFlower() >= 0) return g->_clips[static_cast<std::size_t>(g->AskedFlower())]->Name();
    return "c1i" + gameScene.substr(gameScene.find("game") + 4);
  }
  static std::vector<std::shared_ptr<KivUtils::Sound::AudibleSound>> voice() {
    return SoundManager::getInstance()->getAudibleSoundsByLayer(SoundManager::VOICE);
  }
};

TEST_P(EveryGame, TheSpeakerButtonSaysWhatTheGameAsksFor) {
  ASSERT_TRUE(OpenScene());
  SceneObject* button = World::FindPath("SayAgain/Button");
  ASSERT_NE(button, nullptr);
  // Big enough for a child's finger, in the top-right corner, clear of the screen's edges.
  const Rect r = Canvas::Of(*button)->ElementScreenRect(*button);
  EXPECT_GE(r.width * 1920 / 1280, 120.f);
  EXPECT_LE(r.x + r.width, 1280 * 0.96f);
  EXPECT_LE(r.y + r.height, 720 * 0.96f);
  EXPECT_GT(r.x, 640.f);
  EXPECT_GT(r.y, 360.f);

  // The game's own question has been asked and heard out.
  h.RunSeconds(2.5);
  ASSERT_TRUE(h.RunUntil([] { return !VoiceGuide::Speaking(); }, "a quiet moment"));
  const std::string expected = askedLine();
  ASSERT_FALSE(expected.empty()) << "the game asks for nothing";
  ASSERT_TRUE(h.TapObject("SayAgain/Button"));
  h.RunFrames(2);
  ASSERT_EQ(voice().size(), 1u);
  EXPECT_EQ(voice()[0]->Name(), expected);
  EXPECT_TRUE(voice()[0]->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Games, EveryGame, ::testing::ValuesIn(kGames),
                         [](const auto& row) { return std::string(row.param.scene); });

}  // namespace
}  // namespace KivTest
