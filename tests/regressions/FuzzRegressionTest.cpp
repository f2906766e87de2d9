// Inputs the fuzzers once crashed on, replayed through the same entry points.
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"

using Engine::LogLevel;

// A number beyond double range is not a syntax error to the JSON reader, and used to escape the
// scene loader (terminating the app, also on the background-load worker).
TEST(FuzzRegressions, SceneWithAnOutOfRangeNumberIsRefused) {
  Engine::Testing::PlayHarness harness;
  const std::string text = R"({"objects": [{"name": "Main Camera", "position": [0, 0, 888888e8888]}]})";
  Engine::Scenes::RegisterText("huge-number", text);
  EXPECT_FALSE(Engine::Scenes::LoadNow("huge-number"));
  EXPECT_EQ(harness.Log().CountLevel(LogLevel::Error), 1u);
  auto load = Engine::Scenes::LoadInBackground("huge-number");
  ASSERT_TRUE(harness.RunUntil([&] { return load->IsDone(); }, "background load"));
  EXPECT_TRUE(load->Failed());
  EXPECT_THROW(Engine::ObjectTemplate::FromText("t", R"({"name": "t", "scale": 1e999})"), Engine::SceneFileError);
  Engine::Scenes::Unregister("huge-number");
}
