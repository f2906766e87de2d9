/*
 * Loads the real demo scene from the content folder into a play harness, taps two animals in it
 * and checks what moves, what animates and what goes to the log. The bee's controller and the
 * scene text are read from disk and registered by hand first, because the scene load looks both up
 * by name.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "demos/MotionDemo.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"

using namespace Engine;

namespace {

const std::string kContent = std::string(KIV_TEST_DATA_DIR) + "/../../content/";

TEST(MotionDemo, TapsMoveTheAnimalsAndBurstTheConfetti) {
  Testing::PlayHarness play;
  auto scene = Files::Read(kContent + "scenes/MotionDemo.scene.json");
  auto bee = Files::Read(kContent + "data/Animations/DemoBee.controller.json");
  ASSERT_TRUE(scene && bee);
  Resources::Provide<AnimationStates>("Animations/DemoBee", AnimationStates::Parse(Json::parse(*bee), "DemoBee"));
  Scenes::RegisterText("MotionDemo", *scene);
  ASSERT_TRUE(play.LoadScene("MotionDemo"));
  play.RunFrames(2);
  EXPECT_TRUE(Tweens::IsTweening(World::Find("Butterfly")));
  auto* confetti = World::Find("Confetti")->Get<ParticleSystem>();
  EXPECT_FALSE(confetti->IsAlive());

  ASSERT_TRUE(play.TapObject("Tappables/Cow"));
  EXPECT_TRUE(play.Log().Contains("Tapped Cow"));
  EXPECT_TRUE(confetti->IsAlive());
  EXPECT_TRUE(Tweens::IsTweening(World::Find("Tappables/Cow")));

  auto* anim = World::Find("Tappables/Bee")->Get<AnimationController>();
  EXPECT_EQ(anim->CurrentStateName(), "fly");
  ASSERT_TRUE(play.TapObject("Tappables/Bee"));
  EXPECT_EQ(anim->CurrentStateName(), "happy");
  // One second after its tap the bee is back in "fly"; the confetti is given two more seconds to
  // die out.
  play.RunSeconds(1);
  EXPECT_EQ(anim->CurrentStateName(), "fly");
  EXPECT_EQ(World::Find("Demo")->Get<MotionDemo>()->taps, 2);
  play.RunSeconds(2);
  EXPECT_FALSE(confetti->IsAlive());
  // The registration outlives the harness, so it is taken back here.
  Scenes::Unregister("MotionDemo");
}

}  // namespace
