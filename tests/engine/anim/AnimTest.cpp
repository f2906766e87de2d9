/*
 * Steps an animation controller frame by frame on a small test object and compares the sprite,
 * scale, rotation and a custom field with the values the JSON controller should give. The fixture
 * provides the sprites and registers the event message before it parses the controller, then the
 * tests run frames of 0.1 s, which is one picture at 10 fps. The last two tests need no object:
 * they feed faulty JSON to the parser and look at its result.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Messages.h"

using namespace Engine;

namespace {

// Target for a curve and an event outside the built-in properties. Describe publishes "level",
// which is how the curve property "Gauge.level" reaches it; dings only counts calls of Ding.
struct Gauge : Component {
  float level = 0;
  int dings = 0;
  void Ding() { ++dings; }
  static void Describe(Fields<Gauge>& f) { f("level", &Gauge::level); }
};
KIV_COMPONENT(Gauge);

// "eat" lasts 0.2 s, two frames at 10 fps, and its scale peaks at 0.1 s, in the same step as its
// "ding" event. "sleep" has no frames, so it states its length itself. The expected poses below
// depend on these times.
const char* kController = R"({
  "defaultState": "idle",
  "states": {
    "idle": {"fps": 10, "frames": ["a0", "a1", "a2"]},
    "eat": {"loop": false, "fps": 10, "frames": ["b0", "b1"], "next": "idle",
            "curves": [{"property": "scale.y", "keys": [[0, 1], [0.1, 2], [0.2, 1]]},
                       {"property": "Gauge.level", "keys": [[0, 0], [0.2, 1]]}],
            "events": [{"time": 0.1, "message": "ding"}]},
    "sleep": {"loop": false, "length": 0.2, "curves": [{"property": "rotation", "keys": [[0, 0], [0.2, 90]]}]}
  }
})";

struct Fixture {
  Testing::PlayHarness h;
  SpriteRenderer* sr = nullptr;
  AnimationController* anim = nullptr;
  Gauge* gauge = nullptr;

  static Testing::PlayHarness::Options opts() {
    Testing::PlayHarness::Options o;
    // Matches the 10 fps of the states: a larger step would skip pictures, a smaller one would
    // show each for several frames.
    o.step = 0.1;
    return o;
  }
  Fixture() : h(opts()) {
    // The names must be those in the "frames" lists. They are also set on the sprites because
    // pose() prints them.
    for (const char* n : {"a0", "a1", "a2", "b0", "b1"}) {
      auto s = Sprite::Create(nullptr, {0, 0, 10, 10});
      s->name = n;
      Resources::Provide<Sprite>(n, s);
    }
    Messages::Register<Gauge>("ding", &Gauge::Ding);
    auto* o = World::Create("cat");
    sr = o->Add<SpriteRenderer>();
    gauge = o->Add<Gauge>();
    anim = o->Add<AnimationController>();
    anim->controller = AnimationStates::Parse(Json::parse(kController), "cat");
  }
  // Sprite, state and vertical scale in one string, for example "b1 eat 2.0"; "-" stands for no
  // sprite. to_string gives "2.000000", of which three characters are kept.
  std::string pose() const {
    return (sr->sprite ? sr->sprite->name : "-") + " " + anim->CurrentStateName() + " " +
           std::to_string(anim->transform().LocalScale().y).substr(0, 3);
  }
};

TEST(AnimationController, PlaysStatesFrameByFrame) {
  Fixture f;
  std::vector<std::string> poses;
  for (int i = 0; i < 4; ++i) {
    f.h.RunFrames(1);
    poses.push_back(f.pose());
  }
  // The first frame after Play shows time 0, so "eat" gives b0, then b1 at 0.1 s with scale 2. At
  // 0.2 s it is over and the same frame already shows a0 of "idle".
  EXPECT_TRUE(f.anim->Play("eat"));
  for (int i = 0; i < 5; ++i) {
    f.h.RunFrames(1);
    poses.push_back(f.pose());
  }
  EXPECT_EQ(poses, (std::vector<std::string>{"a0 idle 1.0", "a1 idle 1.0", "a2 idle 1.0", "a0 idle 1.0",
                                             "b0 eat 1.0", "b1 eat 2.0", "a0 idle 1.0", "a1 idle 1.0",
                                             "a2 idle 1.0"}));
  EXPECT_EQ(f.gauge->dings, 1);
  EXPECT_FLOAT_EQ(f.gauge->level, 1);  // the last pose of "eat" was applied before going on
}

TEST(AnimationController, OnceStatesEndDoneAndUnknownStatesChangeNothing) {
  Fixture f;
  Testing::LogCapture log;
  f.h.RunFrames(1);
  EXPECT_FALSE(f.anim->Play("dance"));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "has no state \"dance\""));
  EXPECT_EQ(f.anim->CurrentStateName(), "idle");
  std::vector<std::string> finished;
  f.anim->StateFinished.Subscribe([&](AnimationController&, const std::string& s) { finished.push_back(s); });
  f.anim->Play("sleep");
  // Two frames reach 0.1 s, not 0.2 s, since the first one shows time 0: half of the turn to 90
  // degrees. The third frame reaches the end.
  f.h.RunFrames(2);
  EXPECT_FALSE(f.anim->IsDone());
  EXPECT_FLOAT_EQ(f.anim->transform().LocalRotation(), 45);
  f.h.RunFrames(1);
  EXPECT_TRUE(f.anim->IsDone());
  EXPECT_FLOAT_EQ(f.anim->transform().LocalRotation(), 90);
  EXPECT_EQ(finished, std::vector<std::string>{"sleep"});
}

TEST(AnimationController, BadControllersAreRefusedWithAWarning) {
  Testing::PlayHarness h;
  Testing::LogCapture log;
  const char* bad[] = {
      R"({"states": 3})",
      R"({"states": {"a": {"fps": 0}}})",
      R"({"defaultState": "b", "states": {"a": {}}})",
      R"({"states": {"a": {"loop": false, "next": "zzz"}}})",
      R"({"states": {"a": {"curves": [{"property": "scale", "keys": [[0]]}]}}})",
  };
  for (const char* text : bad) EXPECT_EQ(AnimationStates::Parse(Json::parse(text), "bad"), nullptr) << text;
  // One warning for each refused text, neither silent nor repeated.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), std::size(bad));
}

// Values of the wrong kind in a controller file: optional ones take their defaults, the ones a state
// cannot do without refuse the controller; nothing throws out of the parser.
TEST(AnimationController, WrongKindsTakeTheirDefaultsOrRefuseNeverThrow) {
  Testing::PlayHarness h;
  Testing::LogCapture log;
  std::shared_ptr<AnimationStates> lenient;
  ASSERT_NO_THROW(lenient = AnimationStates::Parse(
                      Json::parse(R"({"defaultState": 7, "states": {"a": {"loop": "yes", "fps": "fast", "next": 5,
                                      "path": [], "length": "long"}}})"),
                      "lenient"));
  ASSERT_NE(lenient, nullptr);
  EXPECT_EQ(lenient->defaultState, "a");
  const auto* a = lenient->Find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->loop);
  EXPECT_FLOAT_EQ(a->fps, 12);
  EXPECT_EQ(a->next, "");
  // The third text is valid JSON, but 1e300 is beyond the range of a float.
  const char* refused[] = {
      R"({"states": {"a": {"curves": [5]}}})",
      R"({"states": {"a": {"curves": [{"property": 3, "keys": [[0, 1]]}]}}})",
      R"({"states": {"a": {"curves": [{"property": "scale", "keys": [[0, 1e300]]}]}}})",
      R"({"states": {"a": {"events": [{"time": "soon", "message": 4}]}}})",
  };
  for (const char* text : refused) {
    std::shared_ptr<AnimationStates> got;
    EXPECT_NO_THROW(got = AnimationStates::Parse(Json::parse(text), "refused")) << text;
    EXPECT_EQ(got, nullptr) << text;
  }
}

}  // namespace
