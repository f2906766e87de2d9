#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "MenuScenes.h"
#include "engine/events/Event.h"

namespace KivTest {

// How often the clip was started since the audio trace was last cleared.
std::size_t Plays(const std::string& clip);
// Sounds started since then, leaving out the idle hints (the current instruction said again).
std::size_t PlaysBesidesHints();

// One game scene of the content folder ("cap1gameN") with the real menu, introduction, outro
// and loading screen over the menu fixture. A test fixture names its scene and the atlas the
// game draws from (the test is skipped when the content is not built) and, when set, the seed,
// in its constructor.
class GameTest : public MenuTest {
 protected:
  GameTest() = default;
  GameTest(std::string scene, std::string atlas) : gameScene(std::move(scene)), gameAtlas(std::move(atlas)) {}
  void SetUp() override;
  void TearDown() override;
  // Loads the game scene directly (not through the menu) and runs one frame.
  bool OpenScene();

  std::string gameScene;
  std::string gameAtlas;  // "Food" for Atlases/Food.atlas.json
  std::optional<unsigned> fixedSeed;
  std::vector<std::string> loadedScenes;  // every scene loaded since SetUp, in order

 private:
  Engine::SubscriptionId sceneOrder{};
};

}  // namespace KivTest
