/*
 * Drives fade screens through fixed-step game time and checks colour, state, visibility and the
 * order of events at chosen moments. The fixture creates each fader and records its events, while
 * the harness supplies the clock and the captured log. Sample times sit clear of the ends of
 * fades, so a frame more or less does not change the outcome.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PlayHarness.h"
#include "ThrownMessage.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "visual/FadeScreen.h"

using namespace Engine;
using namespace KivUtils::Visual;

namespace {

constexpr Color kBlack{0, 0, 0, 1};

class Fader : public ::testing::Test {
 protected:
  FadeScreen* make(FadeState initial) {
    FadeScreen* f = FadeScreen::CreateFadeScreen(initial, "Layer6");
    // Subscribed after creation, so the list holds only later changes, not the initial state.
    // Faders made in one test share the list.
    f->FadeEvent.Subscribe([this](FadeScreen&, FadeState s) { events.push_back(s); });
    return f;
  }
  Color colorOf(FadeScreen* f) { return f->sRenderer->color; }
  Testing::PlayHarness h;
  std::vector<FadeState> events;
};

TEST_F(Fader, CreatedAsAFullScreenSheetThatShowsOnlyOnceAFadeStarts) {
  struct Case {
    FadeState initial;
    Color color;
  };
  for (Case c : {Case{FadeState::VISIBLE, kBlack}, Case{FadeState::INVISIBLE, Color::Clear()}}) {
    FadeScreen* f = make(c.initial);
    EXPECT_EQ(f->Object().Name(), "FadeScreen");
    EXPECT_EQ(f->CurrentState(), c.initial);
    EXPECT_EQ(colorOf(f), c.color);
    EXPECT_FALSE(f->Object().ActiveSelf());
    EXPECT_EQ(f->sRenderer->sortingLayerName, "Layer6");
    const Vec2 size = f->sRenderer->sprite->Size();
    const Vec3 scale = f->Object().transform.LocalScale();
    // Only the product of sprite size and scale is fixed, so the sprite itself may have another
    // size.
    EXPECT_NEAR(size.x * scale.x, 35.52, 1e-3);
    EXPECT_NEAR(size.y * scale.y, 20, 1e-3);
  }
}

TEST_F(Fader, FadesInAndOutWithTheirEvents) {
  FadeScreen* f = make(FadeState::VISIBLE);
  f->FadeOut(1.0f);
  EXPECT_TRUE(f->Object().ActiveSelf()) << "a VISIBLE fader shows and fades away";
  EXPECT_EQ(colorOf(f), kBlack);
  h.RunSeconds(0.5);
  // Half of a 1 s fade leaves alpha at 1 - 0.5 = 0.5; the tolerance of 0.05 is three frames at
  // 1/60 s.
  EXPECT_NEAR(colorOf(f).a, 0.5, 0.05) << "linear";
  EXPECT_EQ(f->CurrentState(), FadeState::IN_TRANSITION);
  // 1.1 s in all, past the end of the 1 s fade.
  h.RunSeconds(0.6);
  EXPECT_EQ(f->CurrentState(), FadeState::INVISIBLE);
  EXPECT_FALSE(f->Object().ActiveSelf());
  f->FadeIn(0.5f);
  EXPECT_TRUE(f->Object().ActiveSelf());
  h.RunSeconds(0.6);
  EXPECT_EQ(colorOf(f), kBlack);
  EXPECT_EQ(events, (std::vector<FadeState>{FadeState::IN_TRANSITION, FadeState::INVISIBLE, FadeState::IN_TRANSITION,
                                            FadeState::VISIBLE}));
}

TEST_F(Fader, FadeInOutHoldsBlackBetween) {
  FadeScreen* f = make(FadeState::INVISIBLE);
  f->FadeInOut(0.5f, 1.0f);
  // Past the 0.5 s fade in, so the sheet is fully black.
  h.RunSeconds(0.7);
  EXPECT_EQ(f->CurrentState(), FadeState::VISIBLE);
  h.RunSeconds(0.6);  // 1.3 s: still within the hold of delay + speed
  EXPECT_EQ(f->CurrentState(), FadeState::VISIBLE);
  EXPECT_EQ(colorOf(f), kBlack);
  // 2.3 s in all. Counted from the request, the second fade starts at 1.0 + 0.5 = 1.5 s and ends
  // at 2.0 s.
  h.RunSeconds(1.0);
  EXPECT_EQ(f->CurrentState(), FadeState::INVISIBLE);
  EXPECT_FALSE(f->Object().ActiveSelf());
  EXPECT_EQ(events, (std::vector<FadeState>{FadeState::IN_TRANSITION, FadeState::VISIBLE, FadeState::IN_TRANSITION,
                                            FadeState::INVISIBLE}));
}

TEST_F(Fader, RefusedRequests) {
  struct Case {
    const char* what;
    bool kill;
    const char* warning;
  };
  for (Case c : {Case{"while a fade runs", false, "Cannot start new fade operation because one is already in progress!"},
                 Case{"after a kill", true, "Fade screen instance cannot be re-used after kill! Method call will be ignored!"}}) {
    SCOPED_TRACE(c.what);
    FadeScreen* f = make(FadeState::VISIBLE);
    f->FadeOut(1.0f);
    if (c.kill) f->KillFade(FadeState::INVISIBLE, false);
    // Cleared after the set-up calls, so the counts below cover only the three requests that
    // follow.
    h.Log().Clear();
    f->FadeIn(0.5f);
    f->FadeOut(0.5f);
    f->FadeInOut(0.5f, 0.5f);
    EXPECT_EQ(h.Log().Count(c.warning), 3u);
    // Together with the count above, this shows that each request logs the expected warning and no
    // other.
    EXPECT_EQ(h.Log().CountLevel(LogLevel::Warning), 3u);
  }
}

TEST_F(Fader, KillEndsForGood) {
  FadeScreen* f = make(FadeState::INVISIBLE);
  f->FadeIn(1.0f);
  h.RunSeconds(0.3);
  // IN_TRANSITION is not a state to end in. The valid kill that follows shows that the rejected
  // call did not use up the fader.
  EXPECT_EQ(Testing::ThrownMessage([&] { f->KillFade(FadeState::IN_TRANSITION, true); }), "Invalid state for kill!");
  f->KillFade(FadeState::INVISIBLE, true);
  EXPECT_EQ(events.back(), FadeState::INVISIBLE);
  EXPECT_EQ(colorOf(f), Color::Clear());
  EXPECT_TRUE(f->Killed);
  // The fade had 0.7 s left, so a surviving tween would have turned the sheet black by now.
  h.RunSeconds(1.0);
  EXPECT_EQ(colorOf(f), Color::Clear()) << "the fade's tween is gone";
  EXPECT_EQ(f->CurrentState(), FadeState::INVISIBLE);

  // A black end covers the screen, even right after a fade out hid the sheet.
  FadeScreen* g = make(FadeState::VISIBLE);
  g->FadeOut(0.5f);
  g->KillFade(FadeState::VISIBLE, false);
  EXPECT_EQ(colorOf(g), kBlack);
  EXPECT_TRUE(g->Object().ActiveSelf());
  EXPECT_EQ(g->CurrentState(), FadeState::VISIBLE);
}

TEST_F(Fader, KillDuringTheHoldStopsTheSecondFade) {
  FadeScreen* f = make(FadeState::INVISIBLE);
  f->FadeInOut(0.2f, 0.5f);
  // Inside the hold: the fade in ends at 0.2 s and the second fade is not due before 0.7 s.
  h.RunSeconds(0.3);
  f->KillFade(FadeState::VISIBLE, false);
  h.Log().Clear();
  // Reaches 1.3 s, by which time a second fade starting at 0.7 s would have ended and hidden the
  // sheet.
  h.RunSeconds(1.0);
  EXPECT_EQ(f->CurrentState(), FadeState::VISIBLE);
  EXPECT_EQ(colorOf(f), kBlack);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Warning), 0u) << "the routine knows the fader was killed";
}

}  // namespace
