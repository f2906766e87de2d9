/*
 * Plays a shape-feeding game in a headless-style harness and checks it through its log lines,
 * sound trace, tweens and public state. The fixture loads the scene, optionally with edited shape
 * counts, and finds shapes that a tap would really reach. Waiting runs frames until a condition
 * holds, so shape pointers are fetched afresh before each tap instead of being kept across frames.
 * One test goes from the menu through two whole games. The others load the scene directly to check
 * the gauge, the click rules and the growth of the scene over time.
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
#include "engine/anim/AnimationController.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/physics/Collider.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventProccessor.h"
#include "events/MouseEventSystem.h"
#include "games/monster_eats_colored_shapes/MonsterEatsColoredShapes.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;
using KivUtils::Events::MouseEventType;
using KivUtils::Visual::ObjectSequence;
using Monster = MonsterEatsColoredShapes;

namespace KivTest {
namespace {

// Parameterised by random seed, so every test body below runs once for each seed in the suite at
// the end.
class MonsterScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam() is already valid
  // here.
  MonsterScene() : GameTest("cap1game9", "Monster") { fixedSeed = GetParam(); }

  // The game scene, with the numbers of shapes to eat changed when asked.
  Monster* openGame(int colored = -1, int grey = -1) {
    // A negative colored leaves the scene file's own counts alone, and grey is then ignored. Pass
    // both when changing either, since a grey of -1 would be written as it stands.
    if (colored >= 0) {
      std::ifstream in(std::filesystem::path(KIV_ASSETS_DIR) / "scenes" / "cap1game9.scene.json");
      std::stringstream text;
      text << in.rdbuf();
      auto doc = nlohmann::json::parse(text.str());
      for (auto& o : doc["objects"])
        for (auto& c : o.value("components", nlohmann::json::array()))
          if (c["type"] == "MonsterEatsColoredShapes") {
            // value() returned a copy of the component array, so a write through c would be lost;
            // the write goes through o instead. This relies on the game component being second in
            // its object's list.
            o["components"][1]["coloredFormsToAsk"] = colored;
            o["components"][1]["greyFormsToAsk"] = grey;
          }
      // Registered under the name that is loaded just below, so the load and the edited counts
      // belong together.
      Scenes::RegisterText("cap1game9", doc.dump());
    }
    // ADD_FAILURE does not end the test, so the caller has to check for null before using the
    // result.
    if (!h.LoadScene("cap1game9")) {
      ADD_FAILURE() << ::testing::PrintToString(h.Log().Lines(LogLevel::Error));
      return nullptr;
    }
    h.RunFrames(1);
    Monster* g = World::FindComponent<Monster>();
    if (g) h.RunUntil([g] { return g->CanClick(); }, "the first monster");
    return g;
  }

  static Vec2 screenOf(Vec3 world) { return Camera::Main()->WorldToScreen(world).xy(); }
  // The object that the game's own mouse hit test finds at the screen point of a world position,
  // or null when no collider is there.
  static SceneObject* hitAt(Vec3 world) {
    const Vec2 s = screenOf(world);
    Collider* c = KivUtils::Events::MouseEventProccessor::Instance()->HitTest({s.x, s.y, 0});
    return c ? &c->Object() : nullptr;
  }
  // A gliding shape well on screen, of the monster's colour or not, that a tap reaches.
  static ObjectSequence* tappable(Monster* g, bool right) {
    for (ObjectSequence* f : g->Forms()) {
      const Vec3 p = f->transform().Position();
      // Skips shapes beyond 7.5 units to either side of the centre and shapes that no longer have
      // a running tween.
      if (std::abs(p.x) > 7.5f || !Tweens::IsTweening(f->transform())) continue;
      // Skips a shape when its colour match differs from what was asked. With right false, a shape
      // of colour 2 before monster 1 gives false != false, so it is kept.
      if ((Monster::ColorOf(*f) == g->CurrentMonsterIndex()) != right) continue;
      // Another collider may lie over the shape's centre; a tap there would then reach the wrong
      // object.
      if (hitAt(p) == &f->Object()) return f;
    }
    return nullptr;
  }
  // The predicate stores its find as it runs, so the pointer belongs to the frame the wait stopped
  // on. It stays null if the wait gives up, and callers must check for that.
  ObjectSequence* waitFor(Monster* g, bool right) {
    ObjectSequence* found = nullptr;
    h.RunUntil(
        [&] {
          found = g->CanClick() ? tappable(g, right) : nullptr;
          return found != nullptr;
        },
        right ? "a shape of the monster's colour" : "a shape of another colour");
    return found;
  }
  void tap(ObjectSequence* f) { h.Tap(screenOf(f->transform().Position())); }
  // The fill's vertical scale serves as the gauge reading, from 0 for empty to 1 for full.
  static float gauge(Monster* g) { return g->CurrentFill()->transform.LocalScale().y; }

  // One monster: a wrong shape, then every shape it eats, each with a tap on another shape in flight.
  void feedMonster(Monster* g) {
    const int toEat = g->coloredFormsToAsk + g->greyFormsToAsk;
    ObjectSequence* wrong = waitFor(g, false);
    ASSERT_NE(wrong, nullptr);
    const std::size_t bad = h.Log().Count("Bad click!"), bads = Plays("bad");
    // The handle turns false once the shape is destroyed, which the raw pointer could not show.
    Handle<ObjectSequence> gone(wrong);
    tap(wrong);
    EXPECT_EQ(h.Log().Count("Bad click!"), bad + 1);
    EXPECT_EQ(Plays("bad"), bads + 1);
    h.RunFrames(1);
    EXPECT_FALSE(gone) << "a wrong shape goes at once";
    EXPECT_EQ(g->FormsClicked(), 0);
    EXPECT_EQ(gauge(g), 0.0f) << "and costs nothing";

    // Shapes already out when the coloured quota is reached; they stay coloured although they may
    // be eaten later, during the grey part.
    std::vector<Handle<ObjectSequence>> onScreenAtFifth;
    for (int n = 0; n < toEat; ++n) {
      ObjectSequence* right = waitFor(g, true);
      ASSERT_NE(right, nullptr) << "shape " << n;
      // Grey is expected only once the coloured quota is eaten, and only for shapes that came
      // later. With a quota of 5, shapes 0 to 4 must be coloured; from shape 5 on, one from the
      // saved list must still be coloured and any other grey.
      EXPECT_EQ(Monster::IsGrey(*right), n >= g->coloredFormsToAsk &&
                                             std::none_of(onScreenAtFifth.begin(), onScreenAtFifth.end(),
                                                          [&](const auto& f) { return f.Get() == right; }))
          << "shape " << n;
      const std::size_t good = h.Log().Count("Good click!"), taps = good + h.Log().Count("Bad click!");
      const std::size_t chews = Plays("eat");
      tap(right);
      EXPECT_EQ(h.Log().Count("Good click!"), good + 1);
      EXPECT_FALSE(g->CanClick()) << "input rests while the shape flies";
      // Clicks go straight to each shape's event component, so overlap or position on screen
      // cannot keep them from arriving. The total may then exceed the old one only by the first
      // tap.
      for (ObjectSequence* other : g->Forms())
        if (other != right) other->Object().Get<KivUtils::Events::SequenceMouseEvent>()->dispatchMouse(MouseEventType::CLICK);
      EXPECT_EQ(h.Log().Count("Good click!") + h.Log().Count("Bad click!"), taps + 1) << "taps during a flight do nothing";
      // The count rises only when the flight ends, so the sound, animation and gauge checks must
      // come after this wait.
      ASSERT_TRUE(h.RunUntil([&] { return g->FormsClicked() == n + 1; }, "the shape to be eaten"));
      EXPECT_EQ(Plays("eat"), chews + 1);
      EXPECT_EQ(g->monsterAnimators[static_cast<std::size_t>(g->CurrentMonsterIndex())]->CurrentStateName(), "eat");
      // For example, 3 shapes eaten out of 8 must read 0.375.
      EXPECT_FLOAT_EQ(gauge(g), static_cast<float>(n + 1) / static_cast<float>(toEat));
      if (n + 1 == g->coloredFormsToAsk) {
        for (ObjectSequence* f : g->Forms()) {
          onScreenAtFifth.emplace_back(f);
          EXPECT_FALSE(Monster::IsGrey(*f)) << "shapes already on screen keep their look";
        }
      }
    }
  }
};

// From the main menu through the introduction, every monster fed with wrong and right shapes,
// the celebration and the closing scene; again from the closing scene, then back to the menu.
TEST_P(MonsterScene, PlayedFromTheMenuToTheOutroAndAgain) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game9/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i9");
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach("cap1game9"));
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game9"));
    }
    Monster* g = World::FindComponent<Monster>();
    ASSERT_NE(g, nullptr);
    for (const char* clip : {"good", "bad", "eat", "fanfare"})
      EXPECT_NE(KivUtils::Sound::SoundManager::getInstance()->getLayerByName("SFX")->getSoundByName(clip), nullptr) << clip;
    // Clearing the trace each round lets the fanfare be expected exactly once, in the replay too.
    Audio::ClearTrace();
    // The log runs on across both games, so the end message is compared with this starting count.
    const std::size_t ends = h.Log().Count("END GAME GOOD!");
    const int kinds = static_cast<int>(g->monster->children.size());
    // A set drops repeats, so its size equals the number of kinds only if no monster came twice.
    std::set<int> fed;
    for (int m = 0; m < kinds; ++m) {
      ASSERT_TRUE(h.RunUntil([g] { return g->CanClick(); }, "monster " + std::to_string(m + 1)));
      EXPECT_NEAR(g->monster->transform().Position().y, g->MonsterOriginalPosition().y, 1e-4f) << "risen to its place";
      EXPECT_EQ(g->MonstersFed(), m);
      fed.insert(g->CurrentMonsterIndex());
      feedMonster(g);
      // A fatal assertion inside feedMonster returns from that helper alone; this check stops the
      // test as well.
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_EQ(g->MonstersFed(), m + 1);
      // The last monster is followed by the celebration, so there is no sinking or next monster to
      // wait for.
      if (m + 1 < kinds) {
        // Full: the shapes left bounce away, the monster sinks and the next one comes.
        std::vector<Handle<ObjectSequence>> left;
        for (ObjectSequence* f : g->Forms()) left.emplace_back(f);
        h.RunSeconds(0.8);
        for (const auto& f : left) EXPECT_FALSE(f) << "a shape left on the belt vanishes";
        ASSERT_TRUE(h.RunUntil([g] { return g->monster->transform().Position().y <= g->monsterHideY + 1e-3f; },
                               "the full monster to sink"));
      }
    }
    EXPECT_EQ(fed.size(), static_cast<std::size_t>(kinds)) << "every monster once";
    ASSERT_TRUE(h.RunUntil([] { return World::FindPath("MonsterEnd") != nullptr; }, "the celebration"));
    EXPECT_EQ(Plays("fanfare"), 1u);
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), ends) << "the game waits for the celebration";
    ASSERT_TRUE(Reach("Outro"));
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), ends + 1);
  }
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  // "Loading:" has 8 characters, so substr(8) leaves the scene name. The list then proves the
  // order of scenes over both games, with the introduction shown only once.
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game9", "Outro", "cap1game9", "Outro", "Interface"}));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u) << ::testing::PrintToString(h.Log().Lines(LogLevel::Error));
}

// The gauge is the share eaten: with shares that do not add up to exactly one in floating point
// the monster is still full after the last shape, and the grey looks start after the coloured ones.
TEST_P(MonsterScene, AMonsterIsFullAfterExactlyItsShapes) {
  struct Case {
    int colored, grey;
  };
  // Twelve shares of a twelfth, added up in single precision, come to 0.9999999.
  for (Case c : {Case{7, 5}, Case{5, 3}, Case{2, 1}, Case{3, 0}}) {
    // Each case loads the scene again, so the counts of fed monsters and eaten shapes start from
    // zero.
    Monster* g = openGame(c.colored, c.grey);
    ASSERT_NE(g, nullptr);
    const int toEat = c.colored + c.grey;
    for (int n = 0; n < toEat; ++n) {
      ObjectSequence* right = waitFor(g, true);
      ASSERT_NE(right, nullptr) << c.colored << "+" << c.grey << ", shape " << n;
      // Calls the handler directly, leaving the pointer and hit test out of this check.
      g->FormClicked(right, MouseEventType::CLICK);
      ASSERT_TRUE(h.RunUntil([&] { return g->FormsClicked() == n + 1; }, "the shape to be eaten"));
      // With 7+5 the count must stay 0 through shape 10 and become 1 at shape 11, so filling up
      // one shape early or late fails.
      EXPECT_EQ(g->MonstersFed(), n + 1 == toEat ? 1 : 0) << c.colored << "+" << c.grey << ", shape " << n;
    }
    // Compared exactly, because a sum of rounded shares just below 1 would pass a tolerant check.
    EXPECT_EQ(gauge(g), 1.0f);
    EXPECT_FALSE(g->CanClick());
  }
}

// Only a CLICK on an open question counts; a wrong tap destroys the shape and nothing else.
TEST_P(MonsterScene, OnlyClicksCountAndWrongShapesCostNothing) {
  Monster* g = openGame();
  ASSERT_NE(g, nullptr);
  ObjectSequence* right = waitFor(g, true);
  ASSERT_NE(right, nullptr);
  for (MouseEventType t : {MouseEventType::DOWN, MouseEventType::UP, MouseEventType::DOUBLE_CLICK, MouseEventType::ENTER,
                           MouseEventType::EXIT})
    g->FormClicked(right, t);
  // The glide still runs, so none of the other event types took the shape off the belt.
  EXPECT_TRUE(Tweens::IsTweening(right->transform()));
  EXPECT_EQ(h.Log().Count("Good click!") + h.Log().Count("Bad click!"), 0u);
  for (int i = 0; i < 3; ++i) {
    // A new shape is needed each round, as the clicked one is destroyed.
    ObjectSequence* wrong = waitFor(g, false);
    ASSERT_NE(wrong, nullptr);
    g->FormClicked(wrong, MouseEventType::CLICK);
  }
  EXPECT_EQ(h.Log().Count("Bad click!"), 3u);
  EXPECT_EQ(g->FormsClicked(), 0);
  EXPECT_EQ(gauge(g), 0.0f);
  EXPECT_TRUE(g->CanClick());
}

// Minutes without a tap: shapes glide to the end of the belt and vanish silently (only the idle
// hints speak), and neither the scene nor the list of shapes fills up.
TEST_P(MonsterScene, MinutesOfPlayKeepTheSceneBounded) {
  Monster* g = openGame();
  ASSERT_NE(g, nullptr);
  Audio::ClearTrace();
  // Taken once the first monster is ready, so the limit below measures growth during play rather
  // than loading.
  const std::size_t start = World::ObjectCount();
  std::size_t most = 0, mostForms = 0, mostTweens = 0;
  for (int second = 0; second < 4 * 60; ++second) {
    h.RunSeconds(1);
    most = std::max(most, World::ObjectCount());
    mostForms = std::max(mostForms, g->Forms().size());
    mostTweens = std::max(mostTweens, Tweens::Count());
  }
  EXPECT_EQ(PlaysBesidesHints(), 0u) << "shapes that glide away make no sound";
  // One shape per pause over the glide, 13 objects each.
  const auto alive = static_cast<std::size_t>(g->formMoveTime / g->formSpawnTime) + 2;
  // The bound is the whole number of spawn pauses in one glide, plus 2. A glide of 10 seconds with
  // a pause of 3 would allow 5 shapes, fewer than 65 extra objects and fewer than 14 tweens.
  EXPECT_LE(mostForms, alive);
  EXPECT_LT(most, start + alive * 13);
  EXPECT_LT(mostTweens, 2 * alive + 4);
}

// Two seeds for four test bodies make eight runs.
INSTANTIATE_TEST_SUITE_P(Seeds, MonsterScene, ::testing::Values(7u, 20240611u));

}  // namespace
}  // namespace KivTest
