/*
 * Plays a game in which a butterfly of some colour must be sent to the flower with the same index,
 * and checks taps, turning, repeated flights and the end of the game. A test opens the scene,
 * waits until clicks are accepted, reads the colour and taps flowers or calls the click handler
 * directly. The colour index doubles as the flower index: 0 to 2 belong to the first level and 3
 * to 6 to the second. Handler calls are used where the butterfly must not move between a
 * measurement and the click. Log counts run on through a test, so they are mostly compared with a
 * count taken before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameScenes.h"
#include "app/GameSettings.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"
#include "games/butterfly_with_flower/ButterflyWithFlower.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;
using KivUtils::Events::MouseEventType;
using KivUtils::Visual::ObjectSequence;
using Game = ButterflyWithFlower;

namespace KivTest {
namespace {

class ButterflyScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  ButterflyScene() : GameTest("cap1game13", "Garden") { fixedSeed = GetParam(); }

  // The game scene, with only its first `flowerCount` flowers when asked.
  Game* openGame(int flowerCount = -1) {
    // A negative count leaves the scene as it is. Otherwise the text is read from disk each time,
    // so a request for 7 flowers after one for 3 gets the full list again.
    if (flowerCount >= 0) {
      std::ifstream in(std::filesystem::path(KIV_ASSETS_DIR) / "scenes" / "cap1game13.scene.json");
      std::stringstream text;
      text << in.rdbuf();
      auto doc = nlohmann::json::parse(text.str());
      for (auto& o : doc["objects"])
        if (o["name"] == "Game") {
          // The game component is found by its position in the object's list, so reordering the
          // components in the scene file breaks this lookup.
          auto& list = o["components"][1]["flowers"];
          // Drops everything from index flowerCount on, which must not exceed the list's length;
          // asking for all seven flowers erases nothing.
          list.erase(list.begin() + flowerCount, list.end());
        }
      // Has to come before OpenScene(), so that the scene opened under this name is the shortened
      // one.
      Scenes::RegisterText("cap1game13", doc.dump());
    }
    if (!OpenScene()) return nullptr;
    return World::FindComponent<Game>();
  }
  bool waitForButterfly(Game* g) { return h.RunUntil([g] { return g->CanClick(); }, "a butterfly"); }

  static SceneObject* flower(Game* g, int i) { return g->flowers[static_cast<std::size_t>(i)].Get(); }
  static Vec2 screenOf(Vec3 world) { return Camera::Main()->WorldToScreen(world).xy(); }
  // The middle of a flower's head, where a child taps.
  void tap(SceneObject* f) { h.Tap(screenOf(f->transform.Position() + Vec3{0, 2.14f * f->transform.LocalScale().y, 0})); }
  // The child the sequence currently displays is the butterfly's colour, to be compared with
  // ButterFlyColorIndex().
  static int shownColour(SceneObject* butterfly) {
    return static_cast<int>(butterfly->Get<ObjectSequence>()->CurrentChildIndex());
  }

  // One butterfly: a wrong flower twice (it shakes once), then the right one, and taps during the
  // flight onto it. Returns whether the butterfly turned round.
  bool answer(Game* g, int first, int last) {
    // Also the index of the right flower. The null check below uses EXPECT and an explicit return,
    // because ASSERT cannot be used in a function that returns a value.
    const int c = g->ButterFlyColorIndex();
    SceneObject* butterfly = g->SpawnedButterfly();
    EXPECT_NE(butterfly, nullptr);
    if (!butterfly) return false;
    EXPECT_EQ(shownColour(butterfly), c);
    EXPECT_GE(c, first);
    EXPECT_LE(c, last);
    for (int i = first; i <= last; ++i) {
      EXPECT_NEAR(flower(g, i)->transform.Position().y, g->FlowerOriginalPosition(static_cast<std::size_t>(i)).y, 1e-4f)
          << "the level's flowers stand in their places";
    }
    // Picks a wrong flower of the same level: for colour 3 in the range 3 to 6 it is flower 4, for
    // colour 5 it is flower 3.
    SceneObject* wrong = flower(g, c == first ? first + 1 : first);
    const std::size_t bad = h.Log().Count("Bad click!"), bads = Plays("bad");
    tap(wrong);
    EXPECT_EQ(h.Log().Count("Bad click!"), bad + 1);
    EXPECT_TRUE(g->AlreadyClicked(wrong));
    EXPECT_TRUE(Tweens::IsTweening(wrong->transform)) << "the wrong flower shakes";
    tap(wrong);
    EXPECT_EQ(h.Log().Count("Bad click!"), bad + 1) << "then it takes no taps";
    EXPECT_EQ(Plays("bad"), bads + 1);

    SceneObject* right = flower(g, c);
    // Fetched again because the taps above let frames pass, and an unanswered butterfly may have
    // been replaced by a new one meanwhile.
    butterfly = g->SpawnedButterfly();
    const std::size_t good = h.Log().Count("Good click!");
    // The decision is taken in the frame of the click: tap it directly, with the butterfly where it is.
    const bool fromTheRight = butterfly->transform.Position().x > right->transform.Position().x;
    // The scale before the click is kept because a turn flips the sign of x, whatever it was.
    const float scaleX = butterfly->transform.LocalScale().x;
    // Sent straight to the flower's event system, so no frame passes and the side measured above
    // is the side the game decides on.
    right->Get<KivUtils::Events::MouseEventSystem>()->dispatchMouse(MouseEventType::CLICK);
    EXPECT_EQ(h.Log().Count("Good click!"), good + 1);
    EXPECT_FALSE(g->CanClick());
    EXPECT_TRUE(butterfly->transform.IsChildOf(&right->transform)) << "it flies to its flower";
    // A turn is expected to change the sign and no turn to keep it: from the right with scale 1 it
    // must end negative, from the right with scale -1 positive.
    EXPECT_EQ(butterfly->transform.LocalScale().x < 0, fromTheRight != (scaleX < 0)) << "turned only when it came from the right";
    for (int i = first; i <= last; ++i) tap(flower(g, i));
    EXPECT_EQ(h.Log().Count("Good click!"), good + 1) << "taps during the flight do nothing";
    EXPECT_EQ(h.Log().Count("Bad click!"), bad + 1);
    // The wait below can outlast the butterfly, so a handle is kept and tested before the position
    // is read.
    Handle<SceneObject> settled(butterfly);
    const int shown = g->FlowersShown(), level = g->Level();
    // The last answer of a level may show as a new level instead of a higher count, so either
    // change ends the wait.
    h.RunUntil([&] { return g->FlowersShown() != shown || g->Level() != level; }, "the butterfly to settle");
    if (settled) {
      // Measured relative to the flower, which is its parent by now, so the same numbers hold for
      // every flower.
      const Vec3 at = settled->transform.LocalPosition();
      EXPECT_NEAR(at.x, 0.15f, 1e-3f);
      EXPECT_NEAR(at.y, 2.95f, 1e-3f);
    }
    return fromTheRight;
  }

  // The tallies are passed by reference because the ASSERTs need a void function; callers check
  // HasFatalFailure() afterwards.
  void playBothLevels(Game* g, int& turned, int& straight) {
    struct Level {
      int first, last;
    };
    for (int level = 0; level < 2; ++level) {
      // Three flowers and then four, so one game asks for seven butterflies.
      const Level l = level == 0 ? Level{0, 2} : Level{3, 6};
      std::set<int> colours;
      for (int q = 0; q <= l.last - l.first; ++q) {
        ASSERT_TRUE(waitForButterfly(g)) << "level " << level + 1 << ", butterfly " << q + 1;
        EXPECT_EQ(g->Level(), level);
        colours.insert(g->ButterFlyColorIndex());
        (answer(g, l.first, l.last) ? turned : straight) += 1;
        if (HasFatalFailure()) return;
      }
      // As many different colours as butterflies means that none was asked twice.
      EXPECT_EQ(colours.size(), static_cast<std::size_t>(l.last - l.first + 1)) << "every colour of level " << level + 1 << " once";
      if (level == 0) {
        // Only once the second level's first butterfly can be answered are the first level's
        // flowers sure to have finished sinking.
        ASSERT_TRUE(waitForButterfly(g));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(flower(g, i)->transform.Position().y, Game::kHiddenY, 1e-4f) << "level 1 has sunk";
      }
    }
  }
};

// From the main menu through the introduction, both levels with a wrong flower before each right
// one, the celebration and the closing scene; again from the closing scene, then back to the menu.
TEST_P(ButterflyScene, PlayedFromTheMenuToTheOutroAndAgain) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game13/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i13");
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach("cap1game13"));
  int turned = 0, straight = 0;
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game13"));
    }
    Game* g = World::FindComponent<Game>();
    ASSERT_NE(g, nullptr);
    for (const char* clip : {"good", "bad", "fanfare"})
      EXPECT_NE(KivUtils::Sound::SoundManager::getInstance()->getLayerByName("SFX")->getSoundByName(clip), nullptr) << clip;
    // The trace is cleared for each game, but the log is not, hence fixed numbers for sounds and a
    // starting count for the end message.
    Audio::ClearTrace();
    const std::size_t ends = h.Log().Count("END GAME GOOD!");
    playBothLevels(g, turned, straight);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(h.RunUntil([] { return World::FindPath("ButterflyEnd") != nullptr; }, "the celebration"));
    EXPECT_EQ(Plays("good"), 7u);
    EXPECT_EQ(Plays("fanfare"), 1u);
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), ends) << "the game waits for the celebration";
    ASSERT_TRUE(Reach("Outro"));
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), ends + 1);
  }
  // Two games of seven butterflies; how they divide between turned and straight depends on the
  // seed.
  EXPECT_EQ(turned + straight, 14);
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game13", "Outro", "cap1game13", "Outro", "Interface"}));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u) << ::testing::PrintToString(h.Log().Lines(LogLevel::Error));
}

// The butterfly turns to face its flower only when it comes from the right of it.
TEST_P(ButterflyScene, TheButterflyTurnsOnlyWhenItComesFromTheRight) {
  Game* g = openGame();
  ASSERT_NE(g, nullptr);
  // Each offset takes one butterfly: the first three use up level one and the fourth belongs to
  // level two.
  for (float offset : {3.0f, -3.0f, 0.5f, -0.5f}) {
    ASSERT_TRUE(waitForButterfly(g));
    SceneObject* butterfly = g->SpawnedButterfly();
    SceneObject* right = flower(g, g->ButterFlyColorIndex());
    Vec3 p = butterfly->transform.Position();
    p.x = right->transform.Position().x + offset;
    // Placed and clicked without a frame in between, so its flight path cannot carry it to the
    // other side first.
    butterfly->transform.SetPosition(p);
    g->FlowerClicked(right, MouseEventType::CLICK);
    EXPECT_EQ(butterfly->transform.LocalScale().x < 0, offset > 0) << "butterfly " << offset << " from its flower";
    const int shown = g->FlowersShown(), level = g->Level();
    ASSERT_TRUE(h.RunUntil([&] { return g->FlowersShown() != shown || g->Level() != level; }, "the butterfly to settle"));
  }
}

// Left unanswered, the same butterfly flies its path again and again; a wrong flower stays
// silent for the butterfly's later rounds too.
TEST_P(ButterflyScene, AnUnansweredButterflyFliesAgainAndAgain) {
  Game* g = openGame();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(waitForButterfly(g));
  const int colour = g->ButterFlyColorIndex(), spawned = g->ButterfliesSpawned();
  // The first level is running, so flower 0 or 1 is on show and differs from the colour asked.
  SceneObject* wrong = flower(g, colour == 0 ? 1 : 0);
  g->FlowerClicked(wrong, MouseEventType::CLICK);
  // Counted with one butterfly already in the air; the allowance of two objects below would be
  // exceeded if old butterflies stayed behind.
  const std::size_t start = World::ObjectCount();
  std::size_t most = 0;
  for (int second = 0; second < 4 * 60; ++second) {
    h.RunSeconds(1);
    most = std::max(most, World::ObjectCount());
    // Fetched anew each second, since a later flight may use a different object; only the colour
    // has to stay the same.
    ASSERT_NE(g->SpawnedButterfly(), nullptr);
    EXPECT_EQ(shownColour(g->SpawnedButterfly()), colour);
  }
  // 240 seconds divided by 12 demand at least 20 new flights.
  EXPECT_GE(g->ButterfliesSpawned() - spawned, 4 * 60 / 12) << "a new flight after every path";
  EXPECT_TRUE(g->CanClick());
  EXPECT_EQ(g->FlowersShown(), 0);
  EXPECT_LE(most, start + 2) << "one butterfly at a time";
  // The total stays at the one bad click made before the wait, which shows that the flower is
  // remembered across flights.
  g->FlowerClicked(wrong, MouseEventType::CLICK);
  EXPECT_EQ(h.Log().Count("Bad click!"), 1u);
}

// Scenes with fewer flowers than the two levels ask for: each level asks the colours it has, once,
// and the game still ends.
TEST_P(ButterflyScene, FewerFlowersAskFewerButterfliesAndStillEnd) {
  struct Case {
    int flowers, butterflies;
  };
  // Five flowers give three butterflies and then two; three leave the second level without any;
  // seven give three and four.
  for (Case c : {Case{5, 5}, Case{3, 3}, Case{7, 7}}) {
    Game* g = openGame(c.flowers);
    ASSERT_NE(g, nullptr);
    int answered = 0;
    while (!World::FindPath("ButterflyEnd")) {
      // Waits for either outcome, because with few flowers the end can come where another
      // butterfly would have been expected.
      ASSERT_TRUE(h.RunUntil([&] { return g->CanClick() || World::FindPath("ButterflyEnd"); }, "a butterfly or the end"));
      if (!g->CanClick()) break;
      g->FlowerClicked(flower(g, g->ButterFlyColorIndex()), MouseEventType::CLICK);
      ++answered;
      // Stops the loop if the game asks for more than it has colours, which would otherwise keep
      // it going.
      ASSERT_LE(answered, c.butterflies) << c.flowers << " flowers";
    }
    EXPECT_EQ(answered, c.butterflies) << c.flowers << " flowers";
    EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u);
  }
}

// Two fixed seeds give different orders of colours and flights, each repeatable.
INSTANTIATE_TEST_SUITE_P(Seeds, ButterflyScene, ::testing::Values(7u, 20240611u));

}  // namespace
}  // namespace KivTest
