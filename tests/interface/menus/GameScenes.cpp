/*
 * Counts clips in the audio trace and runs a content scene on top of the menu fixture. SetUp first
 * checks that the content exists, then lets MenuTest prepare its fakes, and only then swaps in the
 * content folder, scenes and loading screen. TearDown drops the scene listener and the game scene
 * before the base class cleans up.
 */
#include "GameScenes.h"

#include <algorithm>
#include <filesystem>

#include "app/SayAgainButton.h"
#include "engine/audio/Audio.h"
#include "engine/io/Paths.h"
#include "engine/random/Random.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"

namespace KivTest {

using namespace Engine;

std::size_t Plays(const std::string& clip) {
  const auto trace = Audio::Trace();
  return static_cast<std::size_t>(std::count_if(trace.begin(), trace.end(), [&](const auto& r) { return r.clip == clip; }));
}

std::size_t PlaysBesidesHints() {
  const auto& said = SayAgainButton::Instruction();
  const auto trace = Audio::Trace();
  // Before any instruction has been given there is nothing to leave out, so every trace entry
  // counts.
  return static_cast<std::size_t>(
      std::count_if(trace.begin(), trace.end(), [&](const auto& r) { return !said || r.clip != said->Name(); }));
}

void GameTest::SetUp() {
  const std::filesystem::path assets(KIV_ASSETS_DIR);
  if (!std::filesystem::exists(assets / "scenes" / (gameScene + ".scene.json")) ||
      !std::filesystem::exists(assets / "Atlases" / (gameAtlas + ".atlas.json")) ||
      !std::filesystem::exists(assets / "Sounds" / "captions.json"))
    GTEST_SKIP() << "content not built";
  MenuTest::SetUp();
  // Has to follow MenuTest::SetUp, which points the assets at an empty folder.
  Paths::OverrideAssets(KIV_ASSETS_DIR);
  // The menu fixture's stand-ins give way to the content's own scenes.
  for (const std::string& s : {std::string("Interface"), std::string("Intro"), gameScene}) Scenes::Unregister(s);
  KivUtils::Interface::Navigator::getInstance()->setLoadingScreenTemplate<KivUtils::Interface::LoadingScreen>(
      ObjectTemplate::Find("LoadingScreen"));
  if (fixedSeed) Random::Seed(*fixedSeed);
  // Subscribed after the base set-up, so the scene loaded there stays out of the list.
  sceneOrder = Scenes::SceneLoaded().Subscribe([this](const std::string& s) { loadedScenes.push_back(s); });
}

void GameTest::TearDown() {
  // GoogleTest calls TearDown even when SetUp has skipped; the id is then still zero.
  if (sceneOrder) Scenes::SceneLoaded().Unsubscribe(sceneOrder);
  sceneOrder = 0;
  // A test may register a changed copy of the scene under its name.
  if (!gameScene.empty()) Scenes::Unregister(gameScene);
  MenuTest::TearDown();
  Paths::ClearOverrides();
}

bool GameTest::OpenScene() {
  if (!h.LoadScene(gameScene)) return false;
  h.RunFrames(1);
  return true;
}

}  // namespace KivTest
