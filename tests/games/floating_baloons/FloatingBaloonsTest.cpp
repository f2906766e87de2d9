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
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventProccessor.h"
#include "events/MouseEventSystem.h"
#include "games/floating_baloons/FloatingBaloons.h"
#include "interface/navigation/LoadingScreen.h"
#include "interface/navigation/Navigator.h"
#include "sound/SoundManager.h"

using namespace Engine;
using KivUtils::Events::MouseEventType;
using KivUtils::Visual::ObjectSequence;

namespace KivTest {
namespace {

constexpr float kRadius = 1.05f;  // the balloon's collider

int faceOf(const SceneObject* b) { return static_cast<int>(FloatingBaloons::FacesOf(*b)->CurrentChildIndex()); }
int colorOrder(const SceneObject* b) {
  return FloatingBaloons::ColorsOf(*b)->CurrentChild()->Get<SpriteRenderer>()->sortingOrder;
}
int faceOrder(const SceneObject* b) { return FloatingBaloons::FacesOf(*b)->CurrentChild()->Get<SpriteRenderer>()->sortingOrder; }

class FloatingBaloonsScene : public GameTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  FloatingBaloonsScene() : GameTest("cap1game6", "Balloons") { fixedSeed = GetParam(); }

  FloatingBaloons* openGame() {
    if (!OpenScene()) return nullptr;
    FloatingBaloons* g = World::FindComponent<FloatingBaloons>();
    if (g) h.RunUntil([g] { return g->CanClick(); }, "the first face");
    return g;
  }

  static Vec2 screenOf(Vec3 world) { return Camera::Main()->WorldToScreen(world).xy(); }

  // The balloon a child sees on top at a world point: of those whose body covers it, the one
  // drawn last.
  static SceneObject* drawnOnTop(FloatingBaloons* g, Vec2 p) {
    SceneObject* top = nullptr;
    for (SceneObject* b : g->Baloons()) {
      const Vec2 c = b->transform.Position().xy();
      if ((p - c).Length() < kRadius && (!top || colorOrder(b) > colorOrder(top))) top = b;
    }
    return top;
  }
  static bool nearAnOutline(FloatingBaloons* g, Vec2 p) {
    for (SceneObject* b : g->Baloons())
      if (std::abs((p - b->transform.Position().xy()).Length() - kRadius) < 0.03f) return true;
    return false;
  }
  static SceneObject* hitAt(Vec3 world) {
    Collider* c = KivUtils::Events::MouseEventProccessor::Instance()->HitTest({screenOf(world).x, screenOf(world).y, 0});
    return c ? &c->Object() : nullptr;
  }

  // A balloon well on screen, with the face wanted (or any other), that a tap at its centre reaches.
  SceneObject* tappable(FloatingBaloons* g, bool right) {
    for (SceneObject* b : g->Baloons()) {
      const Vec3 p = b->transform.Position();
      if (p.y < -3.8f || p.y > 2.2f || std::abs(p.x) > 8) continue;
      if ((faceOf(b) == g->CurrentFaceIndex()) != right) continue;
      if (!Tweens::IsTweening(b->transform)) continue;  // already tapped
      // Alone, so that no other balloon rises over it during the frames of the tap.
      bool alone = true;
      for (SceneObject* other : g->Baloons())
        if (other != b && (other->transform.Position() - p).Length() < 2.6f * kRadius) alone = false;
      if (alone && hitAt(p) == b) return b;
    }
    return nullptr;
  }
  SceneObject* waitFor(FloatingBaloons* g, bool right) {
    SceneObject* found = nullptr;
    h.RunUntil(
        [&] {
          found = g->CanClick() ? tappable(g, right) : nullptr;
          return found != nullptr;
        },
        right ? "a balloon with the face asked" : "a balloon with another face");
    return found;
  }
  void tap(SceneObject* b) { h.Tap(screenOf(b->transform.Position())); }

  // Every face: a wrong balloon pops, five right ones fly away (each tapped again in flight),
  // counted only when their flight ends.
  void playAllFaces(FloatingBaloons* g, std::set<int>& facesShown) {
    const int faces = static_cast<int>(g->askedFace->children.size());
    for (int face = 0; face < faces; ++face) {
      ASSERT_TRUE(h.RunUntil([g] { return g->CanClick(); }, "the face " + std::to_string(face + 1)));
      EXPECT_EQ(g->FacesAsked(), face + 1);
      facesShown.insert(g->CurrentFaceIndex());
      EXPECT_EQ(g->askedFace->CurrentChildIndex(), static_cast<std::uint32_t>(g->CurrentFaceIndex()));

      SceneObject* wrong = waitFor(g, false);
      ASSERT_NE(wrong, nullptr);
      const std::size_t bad = h.Log().Count("Bad click!"), pops = Plays("pop");
      Handle<SceneObject> popped(wrong);
      tap(wrong);
      EXPECT_EQ(h.Log().Count("Bad click!"), bad + 1);
      EXPECT_EQ(Plays("pop"), pops + 1);
      h.RunFrames(1);
      EXPECT_FALSE(popped) << "a wrong balloon pops at once";
      EXPECT_EQ(g->BallonsPoped(), 0);

      for (int n = 0; n < g->baloonsToPopPerFace; ++n) {
        SceneObject* right = waitFor(g, true);
        ASSERT_NE(right, nullptr) << "face " << face << ", balloon " << n;
        const std::size_t good = h.Log().Count("Good click!");
        Handle<SceneObject> flying(right);
        tap(right);
        EXPECT_EQ(h.Log().Count("Good click!"), good + 1);
        EXPECT_EQ(g->BallonsPoped(), n) << "counted only when it has flown away";
        ASSERT_TRUE(flying);
        flying->Get<KivUtils::Events::MouseEventSystem>()->dispatchMouse(MouseEventType::CLICK);  // again, in flight
        EXPECT_EQ(h.Log().Count("Good click!"), good + 1) << "a balloon in flight takes no more taps";
        ASSERT_TRUE(h.RunUntil([&] { return !flying; }, "the balloon to fly away"));
        EXPECT_EQ(g->BallonsPoped(), n + 1);
      }
      if (face + 1 < faces) {
        EXPECT_FALSE(g->CanClick()) << "input rests while the face changes";
      }
    }
  }
};

// From the main menu through the introduction, every face with wrong and right balloons, the
// celebration and the closing scene, back to the menu; then again from the closing scene.
TEST_P(FloatingBaloonsScene, PlayedFromTheMenuToTheOutroAndAgain) {
  OpenMenu();
  ASSERT_TRUE(h.TapObject("Games/cap1game6/Normal"));
  EXPECT_EQ(GameSettings::Intro, "c1i6");
  ASSERT_TRUE(Reach("Intro"));
  ASSERT_TRUE(Reach("cap1game6"));
  for (int game = 0; game < 2; ++game) {
    if (game > 0) {
      h.RunFrames(2);
      ASSERT_TRUE(h.TapObject("Replay"));
      ASSERT_TRUE(Reach("cap1game6"));
    }
    FloatingBaloons* g = World::FindComponent<FloatingBaloons>();
    ASSERT_NE(g, nullptr);
    auto manager = KivUtils::Sound::SoundManager::getInstance();
    for (const char* clip : {"good", "good2", "fanfare", "pop"})
      EXPECT_NE(manager->getLayerByName("SFX")->getSoundByName(clip), nullptr) << clip;
    Audio::ClearTrace();
    const std::size_t ends = h.Log().Count("END GAME GOOD!");
    std::set<int> facesShown;
    playAllFaces(g, facesShown);
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t faces = g->askedFace->children.size();
    EXPECT_EQ(facesShown.size(), faces) << "every face once";
    EXPECT_TRUE(g->Ended()) << "the game ends right after the last face's fifth balloon";
    EXPECT_EQ(Plays("good2"), faces - 1) << "no face-completed sound for the last face";
    EXPECT_EQ(Plays("fanfare"), 1u);
    ASSERT_NE(World::FindPath("BaloonsEnd"), nullptr);
    // The balloons left stand still under the celebration, and take no taps.
    std::vector<std::pair<Handle<SceneObject>, Vec3>> frozen;
    for (SceneObject* b : g->Baloons()) frozen.emplace_back(b, b->transform.Position());
    const std::size_t taps = h.Log().Count("Good click!") + h.Log().Count("Bad click!");
    for (auto& [b, at] : frozen)
      if (b && std::abs(at.y) < 5) h.Tap(screenOf(at));
    for (auto& [b, at] : frozen) {
      if (b) {
        EXPECT_EQ(b->transform.Position(), at);
      }
    }
    EXPECT_EQ(h.Log().Count("Good click!") + h.Log().Count("Bad click!"), taps);
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), ends) << "the game waits for the celebration";
    ASSERT_TRUE(Reach("Outro"));
    EXPECT_EQ(h.Log().Count("END GAME GOOD!"), ends + 1);
  }
  h.RunFrames(2);
  ASSERT_TRUE(h.TapObject("Continue"));
  ASSERT_TRUE(Reach("Interface"));
  std::vector<std::string> scenes;
  for (const auto& m : h.Log().Messages())
    if (m.text.starts_with("Loading:")) scenes.push_back(m.text.substr(8));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Interface", "Intro", "cap1game6", "Outro", "cap1game6", "Outro", "Interface"}));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0u) << ::testing::PrintToString(h.Log().Lines(LogLevel::Error));
}

// What the child sees under the finger is what the tap hits, in every frame of the flight: the
// balloon drawn on top at points of each moving balloon, its leading edge included.
TEST_P(FloatingBaloonsScene, ATapHitsTheBalloonDrawnOnTopWhereItIsNow) {
  FloatingBaloons* g = openGame();
  ASSERT_NE(g, nullptr);
  int checked = 0;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    h.RunFrames(1);
    for (SceneObject* b : g->Baloons()) {
      const Vec3 c = b->transform.Position();
      if (std::abs(c.y) > 4) continue;
      for (Vec2 d : {Vec2{0, 0}, Vec2{0, 0.9f * kRadius}, Vec2{0.7f * kRadius, 0}, Vec2{-0.7f * kRadius, -0.5f}}) {
        const Vec3 p{c.x + d.x, c.y + d.y, 0};
        if (nearAnOutline(g, p.xy())) continue;  // a pixel either way
        EXPECT_EQ(hitAt(p), drawnOnTop(g, p.xy())) << "frame " << frame << " at " << p.x << ", " << p.y;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 200);
}

// Edge cases of one face, as a table.
TEST_P(FloatingBaloonsScene, RightBalloonsCountWhenTheyHaveFlownAwayAndOnlyForTheirFace) {
  FloatingBaloons* g = openGame();
  ASSERT_NE(g, nullptr);

  // Counted only once the fly-away has ended, half a second after the tap.
  SceneObject* right = waitFor(g, true);
  ASSERT_NE(right, nullptr);
  g->BaloonClicked(right, MouseEventType::CLICK);
  h.RunSeconds(0.4);
  EXPECT_EQ(g->BallonsPoped(), 0);
  h.RunSeconds(0.15);
  EXPECT_EQ(g->BallonsPoped(), 1);

  // Only CLICK counts.
  SceneObject* next = waitFor(g, true);
  ASSERT_NE(next, nullptr);
  for (MouseEventType t : {MouseEventType::DOWN, MouseEventType::UP, MouseEventType::DOUBLE_CLICK, MouseEventType::ENTER})
    g->BaloonClicked(next, t);
  EXPECT_TRUE(Tweens::IsTweening(next->transform));
  EXPECT_EQ(h.Log().Count("Good click!") + h.Log().Count("Bad click!"), 1u);

  // The last right balloons of a face both in the air: the face changes once.
  g->baloonsToPopPerFace = 3;
  std::vector<SceneObject*> two;
  for (SceneObject* b : g->Baloons())
    if (two.size() < 2 && Tweens::IsTweening(b->transform)) two.push_back(b);
  ASSERT_EQ(two.size(), 2u);
  Audio::ClearTrace();
  const int asked = g->FacesAsked();
  for (SceneObject* b : two) {
    FloatingBaloons::FacesOf(*b)->setCurrentChildIndex(g->CurrentFaceIndex());
    g->BaloonClicked(b, MouseEventType::CLICK);
  }
  h.RunSeconds(0.55);
  EXPECT_EQ(Plays("good2"), 1u);
  ASSERT_TRUE(h.RunUntil([g] { return g->CanClick(); }, "the next face"));
  EXPECT_EQ(g->FacesAsked(), asked + 1) << "one face change, not two";
  EXPECT_EQ(g->BallonsPoped(), 0);
  EXPECT_EQ(Plays("good2"), 1u);
}

// Long play without a single right tap: balloons spawn and rise for minutes, each one drawn over
// every older one; those that reach the top vanish silently, popped ones take their effect with
// them, and the scene does not fill up.
TEST_P(FloatingBaloonsScene, MinutesOfPlayKeepTheSceneBoundedAndTheOrderRising) {
  FloatingBaloons* g = openGame();
  ASSERT_NE(g, nullptr);
  Audio::ClearTrace();
  std::set<std::uint64_t> seen;  // by identity: a new balloon may take a popped one's address
  int lastOrder = g->OrderInLayer();
  std::size_t most = 0, mostTweens = 0, spawned = 0, popped = 0;
  const std::size_t start = World::ObjectCount();
  for (int second = 0; second < 4 * 60; ++second) {
    for (int f = 0; f < 60; ++f) {
      h.RunFrames(1);
      for (SceneObject* b : g->Baloons()) {
        if (!seen.insert(b->Key()).second) continue;
        ++spawned;
        EXPECT_GT(colorOrder(b), lastOrder) << "a new balloon is drawn over every older one";
        EXPECT_EQ(faceOrder(b), colorOrder(b) + 1) << "and its face over its colour";
        lastOrder = faceOrder(b);
      }
    }
    if (second % 7 == 0) {
      if (SceneObject* wrong = tappable(g, false)) {
        tap(wrong);
        ++popped;
      }
    }
    most = std::max(most, World::ObjectCount());
    mostTweens = std::max(mostTweens, Tweens::Count());
  }
  EXPECT_GT(spawned, 120u);
  EXPECT_GT(popped, 10u);
  EXPECT_EQ(Plays("good"), 0u);
  EXPECT_EQ(Plays("pop"), popped) << "balloons that reach the top vanish without a sound";
  // At most one balloon per shortest pause over the longest rise, 13 objects each, and their pops.
  const auto alive = static_cast<std::size_t>(g->moveTimeMax / g->spawnTimeMin) + 1;
  EXPECT_LE(g->Baloons().size(), alive);
  EXPECT_LT(most, start + alive * 13 + 4) << "balloons that left the screen are gone";
  EXPECT_LT(mostTweens, 40u);
  EXPECT_EQ(g->FacesAsked(), 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FloatingBaloonsScene, ::testing::Values(7u, 20240611u));

}  // namespace
}  // namespace KivTest
