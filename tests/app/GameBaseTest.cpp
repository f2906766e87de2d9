/*
 * Runs several games, one at a time, in a world that lacks the objects they need, and checks what
 * is left behind: a sound manager and one logged exception with the game's own message. Each table
 * row pairs a function that adds the game with the message expected from it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PlayHarness.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "games/animal_homes/AnimalHomes.h"
#include "games/catch_the_eggs/No_Pagadi.h"
#include "games/feed_the_animals/FeedTheAnimals.h"
#include "games/floating_baloons/FloatingBaloons.h"
#include "games/rotating_around_number/RotatingAroundNumber.h"
#include "sound/SoundManager.h"

using namespace Engine;

namespace {

// A game placed in a scene that gives it nothing: its sounds are set up, then it refuses to start
// with a configuration error that the loop logs, and nothing crashes.
TEST(GameBase, AGameWithoutItsSceneObjectsSetsUpItsSoundsAndThrowsAConfigurationError) {
  struct Case {
    const char* name;
    // The component type is a template argument of Add, so a row carries it inside a function
    // rather than as data.
    std::function<void(SceneObject&)> add;
    const char* message;
  };
  const Case cases[] = {
      {"FeedTheAnimals", [](SceneObject& o) { o.Add<FeedTheAnimals>(); }, "FeedTheAnimals needs its animal places!"},
      {"AnimalHomes", [](SceneObject& o) { o.Add<AnimalHomes>(); }, "AnimalHomes needs its animals and as many homes!"},
      {"RotatingAroundNumber", [](SceneObject& o) { o.Add<RotatingAroundNumber>(); },
       "RotatingAroundNumber needs its groups, each with a RotationCopntroller."},
      {"FloatingBaloons", [](SceneObject& o) { o.Add<FloatingBaloons>(); },
       "FloatingBaloons needs its faces, spawn points and balloon template."},
      {"No_Pagadi", [](SceneObject& o) { o.Add<No_Pagadi>(); }, "No_Pagadi needs its lanes, its basket and the egg template."},
  };
  for (const Case& c : cases) {
    // A harness for each game gives it a fresh log and fresh singletons. With a shared one, the
    // second game would find two exceptions, and the first game's sound manager would satisfy the
    // check.
    Testing::PlayHarness h;
    c.add(*World::Create("Game"));
    h.RunFrames(1);
    EXPECT_TRUE(KivUtils::Sound::SoundManager::Current()) << c.name << ": sounds not set up";
    EXPECT_EQ(h.Log().CountLevel(LogLevel::Exception), 1u) << c.name;
    EXPECT_TRUE(h.Log().Contains(c.message)) << c.name << ": " << ::testing::PrintToString(h.Log().Lines(LogLevel::Exception));
  }
}

}  // namespace
