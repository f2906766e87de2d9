/*
 * Plays the vegetable throwing scene by tapping elements in flight and checks the filling of the
 * bowl, the sounds, the log and the end of the game. Elements are thrown by the game itself, so
 * the tests run frames until a suitable one can be tapped and act on it in that same frame. A good
 * tap is logged at once, but the vegetable counts only when it arrives in the bowl, and several
 * checks depend on that gap. Other tests leave the game untouched for a long run, or click two
 * elements together to see that the end comes only once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameScenes.h"
#include "app/GameSettings.h"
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
#include "games/vegetable_ninja/VegetableNinja.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;
using KivUtils::Events::MouseEventType;
using KivUtils::Visual::ObjectSequence;
using Game = VegetableNinja;

namespace KivTest {
namespace {

class VegetableScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  VegetableScene() : GameTest("cap1game11", "Salad") { fixedSeed = GetParam(); }

  Game* openGame() {
    if (!OpenScene()) return nullptr;
    return World::FindComponent<Game>();
  }
  static Vec2 screenOf(Vec3 world) { return Camera::Main()->WorldToScreen(world).xy(); }
  // Asks the same hit test that mouse events go through, so the result is what a tap there would
  // meet, or null when no collider is hit.
  static SceneObject* hitAt(Vec3 world) {
    const Vec2 s = screenOf(world);
    Collider* c = KivUtils::Events::MouseEventProccessor::Instance()->HitTest({s.x, s.y, 0});
    return c ? &c->Object() : nullptr;
  }
  // A thrown element well on screen, a vegetable or not, that a tap reaches.
  static ObjectSequence* tappable(Game* g, bool vegetable) {
    for (ObjectSequence* e : g->Elements()) {
      const Vec3 p = e->transform().Position();
      // The limits keep the tap away from the screen edges, where an element may be about to
      // leave.
      if (std::abs(p.x) > 7.5f || std::abs(p.y) > 4.2f || Game::IsVegetable(*e) != vegetable) continue;
      if (!Tweens::IsTweening(e->transform())) continue;
      // Elements can overlap in the air; one covered by another is passed over, since the tap
      // would go to the wrong one.
      if (hitAt(p) == &e->Object()) return e;
    }
    return nullptr;
  }
  // Returns null when the wait runs out, so callers must check. The pointer is good for the
  // current frame; once more frames run, the element may have landed and been destroyed.
  ObjectSequence* waitFor(Game* g, bool vegetable) {
    ObjectSequence* found = nullptr;
    h.RunUntil(
        [&] {
          found = g->CanClick() ? tappable(g, vegetable) : nullptr;
          return found != nullptr;
        },
        vegetable ? "a vegetable in the air" : "a wrong thing in the air");
    return found;
  }
  void tap(ObjectSequence* e) { h.Tap(screenOf(e->transform().Position())); }
  static float fill(Game* g) { return g->saladFillTransform->transform.LocalScale().y; }

  // A whole game: a wrong thing before every third vegetable, each vegetable tapped again in flight.
  void playGame(Game* g) {
    const float start = fill(g);
    for (int n = 0; n < g->toAsk; ++n) {
      // With fifteen vegetables a wrong thing is tapped before n = 0, 3, 6, 9 and 12, five in all.
      if (n % 3 == 0) {
        ObjectSequence* wrong = waitFor(g, false);
        ASSERT_NE(wrong, nullptr);
        const std::size_t bad = h.Log().Count("Bad click!");
        const float before = fill(g);
        // The tap destroys the element, so a handle is used to see that it is gone; the raw
        // pointer must not be touched afterwards.
        Handle<ObjectSequence> gone(wrong);
        tap(wrong);
        EXPECT_EQ(h.Log().Count("Bad click!"), bad + 1);
        h.RunFrames(1);
        EXPECT_FALSE(gone);
        EXPECT_EQ(fill(g), before) << "a wrong tap never lowers the filling";
      }
      ObjectSequence* veg = waitFor(g, true);
      ASSERT_NE(veg, nullptr) << "vegetable " << n;
      const std::size_t good = h.Log().Count("Good click!");
      Handle<ObjectSequence> going(veg);
      tap(veg);
      EXPECT_EQ(h.Log().Count("Good click!"), good + 1);
      // The click is sent straight to the element because it is moving and a tap on the screen
      // could miss it. The handle guards against an element that is already gone.
      if (going) veg->Object().Get<KivUtils::Events::SequenceMouseEvent>()->dispatchMouse(MouseEventType::CLICK);
      EXPECT_EQ(h.Log().Count("Good click!"), good + 1) << "a vegetable on its way to the bowl takes no more taps";
      // Asked rises on arrival, so the filling is compared only after this wait.
      ASSERT_TRUE(h.RunUntil([&] { return g->Asked() == n + 1; }, "the vegetable in the bowl"));
      EXPECT_NEAR(fill(g), start + static_cast<float>(n + 1) * g->FillIncreaseAmount(), 1e-5f);
    }
    // Together with the check in the loop this means that all steps add up to 0.8; for fifteen
    // vegetables each step is about 0.0533.
    EXPECT_NEAR(fill(g), start + 0.8f, 1e-5f) << "full: 0.8 above its start";
  }
};

// From the main menu through the introduction, fifteen vegetables and a few wrong things, the
// celebration throw and the closing scene; again from the closing scene, then back to the menu.
TEST_P(VegetableScene, PlayedFromTheMenuToTheOutroAndAgain) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game11/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i11");
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach("cap1game11"));
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game11"));
    }
    Game* g = World::FindComponent<Game>();
    ASSERT_NE(g, nullptr);
    for (const char* clip : {"good", "bad", "fanfare"})
      EXPECT_NE(KivUtils::Sound::SoundManager::getInstance()->getLayerByName("SFX")->getSoundByName(clip), nullptr) << clip;
    Audio::ClearTrace();
    // The log runs on through both games, so the end is counted from this value and not from zero.
    const std::size_t ends = h.Log().Count("END GAME GOOD!");
    playGame(g);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(g->Ended());
    EXPECT_FALSE(g->CanClick());
    // Taken right at the end of the game and compared after another frame, so a throw that is
    // still scheduled would show up.
    const int thrown = g->Thrown();
    EXPECT_EQ(Plays("fanfare"), 1u);
    ASSERT_NE(World::FindPath("SaladEnd"), nullptr);
    h.RunFrames(1);
    EXPECT_GE(World::FindComponents<VegetableNinja::ObjectSequence>().size(), 20u) << "the celebration throw";
    EXPECT_EQ(g->Thrown(), thrown) << "no more throws while the celebration plays";
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), ends);
    ASSERT_TRUE(Reach("Outro"));
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), ends + 1);
  }
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  // The replay goes straight back to the game, so "Intro" appears only once.
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game11", "Outro", "cap1game11", "Outro", "Interface"}));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u) << ::testing::PrintToString(h.Log().Lines(LogLevel::Error));
}

// Minutes untouched: vegetables and wrong things come in shuffled pairs, every vegetable kind once
// before any repeats, each lands on the other side and vanishes silently, and nothing piles up.
TEST_P(VegetableScene, MinutesOfThrowsComeInPairsAndVanishSilently) {
  Game* g = openGame();
  ASSERT_NE(g, nullptr);
  Audio::ClearTrace();
  std::vector<int> kinds;  // -1 for a wrong thing
  // Elements are remembered by object key and not by address, because a new element may get the
  // address of a destroyed one.
  std::set<std::uint64_t> seen;
  const std::size_t start = World::ObjectCount();
  std::size_t most = 0;
  // 14,400 frames, which is four minutes at sixty frames a second.
  for (int frame = 0; frame < 60 * 60 * 4; ++frame) {
    h.RunFrames(1);
    for (ObjectSequence* e : g->Elements()) {
      // An element stays in the list for many frames; only its first sighting is recorded, which
      // keeps the kinds in the order of the throws.
      if (!seen.insert(e->Object().Key()).second) continue;
      kinds.push_back(Game::IsVegetable(*e) ? Game::KindOf(*e) : -1);
    }
    most = std::max(most, World::ObjectCount());
  }
  ASSERT_GT(kinds.size(), 60u);
  // Each pair holds one vegetable and one wrong thing in either order, so two alike can meet where
  // pairs join, as in V W, W V, but never three.
  for (std::size_t i = 2; i < kinds.size(); ++i)
    EXPECT_FALSE((kinds[i] < 0) == (kinds[i - 1] < 0) && (kinds[i - 1] < 0) == (kinds[i - 2] < 0)) << "three alike at " << i;
  std::vector<int> veg;
  for (int k : kinds)
    if (k >= 0) veg.push_back(k);
  const std::size_t n = g->elementEffects.size();
  // Only complete rounds are checked. With n = 5 and 13 vegetables, rounds 0 and 1 cover the first
  // ten and the last three are left out.
  for (std::size_t round = 0; (round + 1) * n <= veg.size(); ++round) {
    std::set<int> once(veg.begin() + static_cast<long>(round * n), veg.begin() + static_cast<long>((round + 1) * n));
    EXPECT_EQ(once.size(), n) << "round " << round;
  }
  EXPECT_EQ(PlaysBesidesHints(), 0u);
  EXPECT_EQ(g->Asked(), 0);
  // The highest count may exceed the start by less than 72. Objects left behind by each throw
  // would add up over the whole run.
  EXPECT_LT(most, start + 6 * 12) << "those that landed are gone";
}

// Two vegetables on their way to the bowl when the last place is filled: the game ends once.
TEST_P(VegetableScene, VegetablesStillFlyingWhenTheBowlIsFullEndTheGameOnce) {
  Game* g = openGame();
  ASSERT_NE(g, nullptr);
  // Set after the scene has opened, so the first vegetable to arrive already fills the last place.
  g->toAsk = 1;
  std::vector<ObjectSequence*> two;
  ASSERT_TRUE(h.RunUntil(
      [&] {
        // The condition runs again on every try, so elements gathered in an earlier frame have to
        // be dropped.
        two.clear();
        for (ObjectSequence* e : g->Elements())
          if (Tweens::IsTweening(e->transform())) two.push_back(e);
        return two.size() >= 2;
      },
      "two elements in the air"));
  for (ObjectSequence* e : two) {
    // Both are given picture 0 and clicked within one frame, whatever was thrown, so both are
    // accepted before either can arrive.
    e->setCurrentChildIndex(0);
    g->ElementClicked(e, MouseEventType::CLICK);
  }
  EXPECT_EQ(h.Log().Count("Good click!"), 2u);
  ASSERT_TRUE(Reach("Outro"));
  // The second vegetable arrives when the game is already decided, and must start neither another
  // celebration nor another end.
  EXPECT_EQ(h.Log().Count("END GAME GOOD!"), 1u);
  EXPECT_EQ(Plays("fanfare"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, VegetableScene, ::testing::Values(7u, 20240611u));

}  // namespace
}  // namespace KivTest
