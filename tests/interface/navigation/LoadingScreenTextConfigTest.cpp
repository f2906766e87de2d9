/*
 * Checks how the loading screen's text settings are read from a JSON resource and what replaces
 * missing or unusable values. The fixture points the assets at a temporary folder, each test that
 * needs a file writes one there, and GetConfig then reads it. The captured log tells a silent
 * fallback from one with a warning.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "LogCapture.h"
#include "engine/io/Paths.h"
#include "engine/scene/Resources.h"
#include "interface/navigation/LoadingScreenTextConfig.h"

using namespace Engine;
using KivUtils::Interface::LoadingScreenTextConfig;
namespace fs = std::filesystem;

namespace {

class TextConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kiv-textcfg-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Paths::OverrideAssets(dir);
    // Resources are shared between tests, so nothing loaded earlier may stand in for the file this
    // test writes.
    Resources::Clear();
  }
  void TearDown() override {
    Paths::ClearOverrides();
    Resources::Clear();
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // GetConfig runs.
  void write(const std::string& text) { std::ofstream(dir / "loadingScreenTextConfig.json") << text; }
  fs::path dir;
  Testing::LogCapture log;
};

TEST_F(TextConfigTest, MissingResourceGivesTheDefaultsAndLogsThem) {
  auto c = LoadingScreenTextConfig::GetConfig();
  EXPECT_EQ(c.Text, "Vă rugăm să așteptați!\nSe verifică fișierele...");
  EXPECT_FLOAT_EQ(c.Position.y, -3.5f);
  EXPECT_EQ(c.FontSize, 11);
  EXPECT_EQ(c.SortingOrder, 5);
  EXPECT_EQ(c.GetAlignment(), TextAlignment::Center);
  EXPECT_TRUE(log.Contains("\"FontSize\":11"));
  // A missing file is a normal case: the defaults are logged, but not as a warning.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

TEST_F(TextConfigTest, AbsentKeysStayEmptyAndABadAlignmentFallsBackToCenter) {
  write(R"({"Text": "Un moment...", "FontSize": 14, "TextColor": {"r": 1, "g": 0.5, "b": 0, "a": 1},
            "TextAlignment": "Centre"})");
  auto c = LoadingScreenTextConfig::GetConfig();
  EXPECT_EQ(c.Text, "Un moment...");
  EXPECT_EQ(c.FontSize, 14);
  EXPECT_FLOAT_EQ(c.Width, 0);
  EXPECT_FLOAT_EQ(c.TextColor.g, 0.5f);
  // The stored string itself is corrected, not just the value GetAlignment returns.
  EXPECT_EQ(c.TextAlignment, "Center");
  EXPECT_EQ(c.GetAlignment(), TextAlignment::Center);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Invalid TextAlignment value, defaulting to Center"));
}

TEST_F(TextConfigTest, KnownAlignmentIsKept) {
  write(R"({"TextAlignment": "BottomRight"})");
  EXPECT_EQ(LoadingScreenTextConfig::GetConfig().GetAlignment(), TextAlignment::BottomRight);
}

// Numbers too large for their field and values of the wrong kind read as absent (zero), never as
// an overflowing conversion.
TEST_F(TextConfigTest, OutOfRangeAndWrongKindsReadAsAbsent) {
  // 1e300 fits a double but neither an int nor a float, and -1e20 is below the int range. A bad
  // value costs only its own field: g and y survive beside r and x.
  write(R"({"FontSize": 1e300, "SortingOrder": -1e20, "Width": "wide", "Height": 1e300,
            "TextColor": {"r": "red", "g": 1}, "Position": {"x": [], "y": 2}})");
  auto c = LoadingScreenTextConfig::GetConfig();
  // Zero and not the default 11, since the defaults stand in for a missing file and not for a
  // single bad value.
  EXPECT_EQ(c.FontSize, 0);
  EXPECT_EQ(c.SortingOrder, 0);
  EXPECT_FLOAT_EQ(c.Width, 0);
  EXPECT_FLOAT_EQ(c.Height, 0);
  EXPECT_FLOAT_EQ(c.TextColor.r, 0);
  EXPECT_FLOAT_EQ(c.TextColor.g, 1);
  EXPECT_FLOAT_EQ(c.Position.x, 0);
  EXPECT_FLOAT_EQ(c.Position.y, 2);
}

}  // namespace
