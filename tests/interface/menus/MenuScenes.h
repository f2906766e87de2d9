#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PlayHarness.h"
#include "TempFolder.h"
#include "engine/core/Math.h"

namespace KivTest {

// 1280 × 720 screen, orthographic size 5: 72 pixels per unit, world origin at (640, 360).
inline Engine::Vec2 ScreenOf(Engine::Vec2 world) { return {640 + 72 * world.x, 360 + 72 * world.y}; }

// Where the world buttons of the test home screen sit.
inline const Engine::Vec2 kSettingsAt{-6, 4}, kCuprinsAt{-3, 4}, kGameAt{0, 0}, kSiteAt{3, -4}, kCloseAt{6, 4},
    kIntroAt{-6, -4}, kChapterAt{-3, -4}, kMissingGameAt{4, 0};

// A home screen with every overlay, an "Intro" that speaks c1i2, a game scene, a fake video scene
// that plays nothing and returns to its configuration's target, and the real settings store in a
// temporary folder. Navigation goes behind a loading screen of a few frames.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // As after a restart of the app: the settings store reads its file again.
  void RestartSettings();
  bool Reach(const std::string& scene);
  // The home screen of a later run (the introduction has been seen).
  void OpenMenu();
  std::size_t Loads(const std::string& scene) { return h.Log().Count("Loading:" + scene); }
  bool WorldCapture() const;
  // Taps the right answer on the parent gate now asking; false when none asks.
  bool AnswerGate();

  Engine::Testing::TempAppFolders folders;
  Engine::Testing::TempFolder emptyAssets;
  Engine::Testing::PlayHarness h;
  std::vector<std::string> opened;  // addresses given to the browser
  std::vector<std::string> moviesPlayed;
  std::function<bool()> realCheck;
};

}  // namespace KivTest
