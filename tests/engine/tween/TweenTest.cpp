/*
 * Checks tweens and sequences frame by frame on a clock that moves a fixed 0.1 seconds per frame.
 * Most tests create an object, start a tween on it, run frames through the harness and compare the
 * recorded values with ones worked out by hand. A tween made before the first frame shows its
 * start value in frame 1, so frame n stands for (n - 1) * 0.1 seconds and a tween of 0.4 seconds
 * ends in frame 5. The last tests reach the same machinery through components that are set up by
 * fields and report by messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LogCapture.h"
#include "PlayHarness.h"
#include "engine/core/World.h"
#include "engine/scene/Fields.h"
#include "engine/random/Random.h"
#include "engine/time/Clock.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponents.h"

using namespace Engine;

namespace {

constexpr double kStep = 0.1;

Testing::PlayHarness::Options tenthSteps() {
  Testing::PlayHarness::Options o;
  o.step = kStep;
  return o;
}

// Runs frames and records f() after each one.
template <typename F>
std::vector<float> frames(Testing::PlayHarness& h, int n, F f) {
  std::vector<float> out;
  for (int i = 0; i < n; ++i) {
    h.RunFrames(1);
    out.push_back(f());
  }
  return out;
}

// The size check comes first so that the loop cannot run past the shorter list. It ends only this
// helper, not the test that called it.
void expectNear(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "frame " << i + 1;
}

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

TEST(Ease, CurvesAtSamplePoints) {
  // The expected values follow from the formulas: InQuad at 0.5 is 0.5² = 0.25, and InCirc at 0.6
  // is 1 - √(1 - 0.36) = 0.2. The Back curves leave the range 0 to 1 on purpose, and OutBounce
  // first touches 1 at 1 / 2.75.
  const EaseCase cases[] = {
      {Ease::Linear, 0.25f, 0.25f},      {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InSine, 0.5f, 0.2928932f},  {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.6f, 0.2f},        {Ease::OutBounce, 1 / 2.75f, 1.0f}, {Ease::InOutBounce, 0.5f, 0.5f},
      {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InOutBack, 0.5f, 0.5f},
  };
  for (const auto& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-4) << EnumName(c.ease) << " at " << c.t;
  // Elastic with amplitude 1 and period 0.3: first crest at 0.15.
  EXPECT_NEAR(EaseValue(Ease::OutElastic, 0.15f, 1, 0.3f), 1 + std::pow(2.0f, -1.5f), 1e-4);
  // The null pointer only carries the type, to pick the list of Ease names. The ends are compared
  // exactly because a tween must land on its end value without a rounding remainder.
  for (const auto& [name, e] : EnumEntries(static_cast<Ease*>(nullptr))) {
    EXPECT_EQ(EaseValue(e, 0), 0) << name;
    EXPECT_EQ(EaseValue(e, 1), 1) << name;
  }
}

struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  std::vector<float> x;  // after frames 1, 2, ...
};

TEST(Tween, PerFrameValuesWithLoops) {
  // Four steps of 2.5 make one loop. The loop types differ from frame 5 on: Restart already shows
  // the next loop's start, 0, and not 10; Yoyo shows 10 and turns back; Incremental goes on from
  // 10 to 20. The last value is repeated to show that nothing moves after the end.
  const LoopCase cases[] = {
      {"once", 1, LoopType::Restart, {0, 2.5f, 5, 7.5f, 10, 10}},
      {"restart", 2, LoopType::Restart, {0, 2.5f, 5, 7.5f, 0, 2.5f, 5, 7.5f, 10, 10}},
      {"yoyo", 2, LoopType::Yoyo, {0, 2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0, 0}},
      {"incremental", 2, LoopType::Incremental, {0, 2.5f, 5, 7.5f, 10, 12.5f, 15, 17.5f, 20, 20}},
  };
  for (const auto& c : cases) {
    // A new harness for each case keeps objects, tweens and the frame count of one case out of the
    // next.
    Testing::PlayHarness h(tenthSteps());
    auto* o = World::Create("o");
    int completed = 0, steps = 0;
    Tweens::MoveX(o->transform, 10, 0.4f)
        .SetEase(Ease::Linear)
        .SetLoops(c.loops, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completed; });
    auto got = frames(h, static_cast<int>(c.x.size()), [&] { return o->transform.Position().x; });
    SCOPED_TRACE(c.name);
    expectNear(got, c.x);
    EXPECT_EQ(completed, 1);
    // The step callback also runs at the end of the last loop, so its count equals the number of
    // loops.
    EXPECT_EQ(steps, c.loops);
    EXPECT_EQ(Tweens::Count(), 0u);
  }
}

TEST(Tween, DelayTakesStartValueWhenItEndsAndEaseShapesTheCurve) {
  Testing::PlayHarness h(tenthSteps());
  auto* o = World::Create("o");
  o->transform.SetPosition({2, 0, 0});
  bool started = false;
  Tweens::MoveX(o->transform, 6, 0.4f).SetDelay(0.2f).SetEase(Ease::InQuad).OnStart([&] { started = true; });
  // The delay of 0.2 seconds is over in frame 3. There the tween reads its start value, 2, and
  // reports its start, but has not moved yet.
  auto got = frames(h, 3, [&] { return o->transform.Position().x; });
  EXPECT_TRUE(started);
  o->transform.SetPosition({3, 0, 0});  // moved while the delay ran out: no effect, the start was taken
  auto more = frames(h, 4, [&] { return o->transform.Position().x; });
  expectNear(got, {2, 2, 2});
  // The way is 4 units long and InQuad squares the time: a quarter of the way through gives 4 *
  // 0.0625, so 2.25, then 3, 4.25 and 6.
  expectNear(more, {2 + 4 * 0.0625f, 2 + 4 * 0.25f, 2 + 4 * 0.5625f, 6});
}

TEST(Tween, UnscaledTimeRunsWhileGameTimeIsStopped) {
  Testing::PlayHarness h(tenthSteps());
  auto* a = World::Create("a");
  auto* b = World::Create("b");
  Tweens::MoveY(a->transform, 1, 0.2f).SetEase(Ease::Linear);
  Tweens::MoveY(b->transform, 1, 0.2f).SetEase(Ease::Linear).SetUnscaled();
  // Both tweens exist before time is stopped, so they differ only in the clock they follow.
  Clock::SetScale(0);
  h.RunFrames(4);
  EXPECT_EQ(a->transform.Position().y, 0);
  EXPECT_EQ(b->transform.Position().y, 1);
}

TEST(Tween, KillWithAndWithoutCompletion) {
  struct Case {
    bool complete;
    float x;
    int completions;
  };
  // Three frames bring the tween to 0.2 of 0.4 seconds, x = 5. A plain kill leaves it there; a
  // kill with completion jumps to 10 and runs OnComplete. OnKill runs once in both cases.
  for (auto c : {Case{false, 5, 0}, Case{true, 10, 1}}) {
    Testing::PlayHarness h(tenthSteps());
    auto* o = World::Create("o");
    int completed = 0, killed = 0;
    Tween t = Tweens::MoveX(o->transform, 10, 0.4f).SetEase(Ease::Linear).OnComplete([&] { ++completed; }).OnKill([&] {
      ++killed;
    });
    h.RunFrames(3);
    EXPECT_EQ(Tweens::Kill(o, c.complete), 1);
    // These frames show that the killed tween no longer moves the object and that its callbacks do
    // not run again.
    h.RunFrames(3);
    EXPECT_FLOAT_EQ(o->transform.Position().x, c.x);
    EXPECT_EQ(completed, c.completions);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(t.IsActive());
    t.Kill();  // a dead tween ignores everything
    t.SetEase(Ease::InQuad);
  }
}

TEST(Tween, KillByTargetKeepsOtherTargetsAndComponentsApart) {
  Testing::PlayHarness h(tenthSteps());
  auto* a = World::Create("a");
  auto* b = World::Create("b");
  Tweens::MoveX(a->transform, 1, 1);
  Tweens::ScaleX(a->transform, 2, 1);
  Tweens::MoveX(b->transform, 1, 1);
  EXPECT_TRUE(Tweens::IsTweening(a->transform));
  // Moving and scaling both have the transform as their target, so one call ends two tweens.
  // Asking by object afterwards finds none left on "a", while "b" keeps its own.
  EXPECT_EQ(Tweens::Kill(a->transform), 2);
  EXPECT_FALSE(Tweens::IsTweening(a));
  EXPECT_TRUE(Tweens::IsTweening(b));
  EXPECT_EQ(Tweens::Count(), 1u);
}

TEST(Tween, DestroyedTargetEndsItsTweensQuietly) {
  Testing::PlayHarness h(tenthSteps());
  auto* o = World::Create("o");
  int calls = 0;
  Tween t = Tweens::MoveX(o->transform, 10, 1).OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
  // Passing the object ties the sequence to it, so the sequence ends with the object as well.
  auto seq = Tweens::Sequence(o);
  seq.Append(Tweens::ScaleX(o->transform, 3, 1)).AppendCallback([&] { ++calls; });
  h.RunFrames(2);
  Destroy(o);
  // Twenty frames are two seconds, longer than the tweens would have lasted, so a callback still
  // pending would have run by now. None may run, not even OnKill.
  h.RunFrames(20);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(Tweens::Count(), 0u);
}

TEST(Tween, AThrowingCallbackIsLoggedAndTheOtherTweensGoOn) {
  Testing::PlayHarness h(tenthSteps());
  Testing::LogCapture log;
  auto* a = World::Create("a");
  auto* b = World::Create("b");
  Tweens::MoveX(a->transform, 1, 0.2f).OnComplete([] { throw std::runtime_error("no such piece"); });
  bool bDone = false;
  Tweens::MoveX(b->transform, 5, 0.2f).OnComplete([&] { bDone = true; });
  h.RunFrames(3);
  EXPECT_TRUE(log.Has(LogLevel::Exception, "TWEEN: callback failed: no such piece"));
  EXPECT_TRUE(bDone);
  EXPECT_FLOAT_EQ(b->transform.Position().x, 5);
  // The tween whose callback threw is removed like the other, so it is not tried again on the next
  // frame.
  EXPECT_EQ(Tweens::Count(), 0u);
}

TEST(Tween, ZeroDurationEndsInTheFrameItWasMade) {
  Testing::PlayHarness h(tenthSteps());
  auto* o = World::Create("o");
  bool done = false;
  Tweens::Rotate(o->transform, {0, 0, 90}, 0, RotateMode::FastBeyond360).OnComplete([&] { done = true; });
  h.RunFrames(1);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(o->transform.Rotation(), 90);
}

TEST(Tween, RotateModes) {
  struct Case {
    RotateMode mode;
    float from, to;
    std::vector<float> z;
  };
  // Three frames show start, middle and end. Fast takes the short way, from 350 up to 370 and not
  // back down to 10; FastBeyond360 makes both full turns; LocalAxisAdd treats 90 as an amount to
  // add to 30. The angle is read as it stands, not brought back below 360.
  const Case cases[] = {
      {RotateMode::Fast, 350, 10, {350, 360, 370}},
      {RotateMode::FastBeyond360, 0, 720, {0, 360, 720}},
      {RotateMode::LocalAxisAdd, 30, 90, {30, 75, 120}},
  };
  for (const auto& c : cases) {
    Testing::PlayHarness h(tenthSteps());
    auto* o = World::Create("o");
    o->transform.SetLocalRotation(c.from);
    Tweens::LocalRotate(o->transform, {0, 0, c.to}, 0.2f, c.mode).SetEase(Ease::Linear);
    expectNear(frames(h, 3, [&] { return o->transform.LocalRotation(); }), c.z);
  }
}

TEST(Sequence, AppendJoinInsertIntervalAndCallbacks) {
  Testing::PlayHarness h(tenthSteps());
  auto* o = World::Create("o");
  std::vector<std::string> calls;
  auto frame = [] { return std::to_string(Clock::FrameCount()); };
  // Join starts together with the tween appended before it, at 0, and its 0.4 seconds stretch the
  // sequence. The interval then runs to 0.5, where the callback sits, and the second move fills
  // 0.5 to 0.7. InsertCallback takes a time from the sequence's start and does not lengthen it.
  Tweens::Sequence()
      .Append(Tweens::MoveX(o->transform, 2, 0.2f).SetEase(Ease::Linear))
      .Join(Tweens::MoveY(o->transform, 4, 0.4f).SetEase(Ease::Linear))
      .AppendInterval(0.1f)
      .AppendCallback([&] { calls.push_back("callback@" + frame()); })
      .Append(Tweens::MoveX(o->transform, 0, 0.2f).SetEase(Ease::Linear))
      .InsertCallback(0.3f, [&] { calls.push_back("insert@" + frame()); })
      .OnComplete([&] { calls.push_back("done@" + frame()); });
  auto xs = frames(h, 9, [&] { return o->transform.Position().x; });
  EXPECT_FLOAT_EQ(o->transform.Position().y, 4);
  // x: 0→2 over 0.2 s, waits for the join (0.4 s) and the interval (0.1 s), then 2→0.
  expectNear(xs, {0, 1, 2, 2, 2, 2, 1, 0, 0});
  // Time 0.3 is reached in frame 4, 0.5 in frame 6 and 0.7 in frame 8.
  EXPECT_EQ(calls, (std::vector<std::string>{"insert@4", "callback@6", "done@8"}));
}

TEST(Sequence, LoopsRewindTheirTweens) {
  Testing::PlayHarness h(tenthSteps());
  auto* o = World::Create("o");
  int callbacks = 0;
  Tweens::Sequence()
      .Append(Tweens::MoveX(o->transform, 2, 0.2f).SetEase(Ease::Linear))
      .AppendCallback([&] { ++callbacks; })
      .SetLoops(2, LoopType::Restart);
  // The first loop ends in frame 3, which already shows the second loop's start. The value 2 is
  // therefore seen only at the very end, yet the callback at the end of the first loop is not
  // skipped.
  expectNear(frames(h, 6, [&] { return o->transform.Position().x; }), {0, 1, 0, 1, 2, 2});
  EXPECT_EQ(callbacks, 2);
}

TEST(Tween, AwaitedFromARoutine) {
  Testing::PlayHarness h(tenthSteps());
  auto* o = World::Create("o");
  struct Host : Component {};
  auto* host = o->Add<Host>();
  std::uint64_t resumedAt = 0;
  // The coroutine takes what it needs as parameters and captures nothing. Captures live in the
  // lambda object, which is gone after this statement, while parameters are kept with the
  // coroutine; resumedAt is passed by reference and outlives the frames run below.
  host->StartRoutine([](SceneObject* obj, std::uint64_t& at) -> Routine {
    co_await Tweens::MoveX(obj->transform, 1, 0.3f);
    at = Clock::FrameCount();
  }(o, resumedAt));
  h.RunFrames(8);
  // Made before frame 1, ends in frame 4's update; the routine resumes in the next routine step.
  EXPECT_EQ(resumedAt, 5u);
}

TEST(Tween, EffectsReturnToTheirStart) {
  Testing::PlayHarness h(tenthSteps());
  // A fixed seed makes the shake the same on each run.
  Random::Seed(7);
  auto* o = World::Create("o");
  o->transform.SetLocalPosition({1, 2, 0});
  float maxShake = 0;
  Tweens::ShakePosition(o->transform, 1, Vec3{0.5f, 0.5f, 0}, {});
  Tweens::PunchScale(o->transform, {0.5f, 0.5f, 0.5f}, 1, 3, 1).SetEase(Ease::Linear);
  Tweens::PunchRotation(o->transform, {0, 0, 30}, 1, 5, 0.5f);
  float maxScale = 1;
  // The effects last one second and end in frame 11; the twelfth frame checks that they stay at
  // rest.
  for (int i = 0; i < 12; ++i) {
    h.RunFrames(1);
    maxShake = std::max(maxShake, Vec3::Distance(o->transform.LocalPosition(), {1, 2, 0}));
    maxScale = std::max(maxScale, o->transform.LocalScale().x);
  }
  EXPECT_GT(maxShake, 0.1f);
  // The shake may reach 0.5 on x and on y together, so the limit is the diagonal, 0.5 * √2, about
  // 0.707.
  EXPECT_LE(maxShake, 0.5f * std::sqrt(2.0f) + 1e-4f);
  EXPECT_GT(maxScale, 1.2f);
  // The start values are compared exactly, since a small remainder would add up over repeated
  // effects.
  EXPECT_EQ(o->transform.LocalPosition(), Vec3(1, 2, 0));
  EXPECT_EQ(o->transform.LocalScale(), Vec3(1, 1, 1));
  EXPECT_EQ(o->transform.LocalRotation(), 0);
}

TEST(Tween, JumpAndPath) {
  Testing::PlayHarness h(tenthSteps());
  auto* j = World::Create("jumper");
  Tweens::Jump(j->transform, {4, 0, 0}, 2, 1, 0.4f).SetEase(Ease::Linear);
  auto* p = World::Create("walker");
  PathOptions opt;
  opt.orientToPath = true;
  Tweens::Path(p->transform, {{1, 0, 0}, {1, 1, 0}}, 0.4f, opt).SetEase(Ease::Linear);
  std::vector<Vec3> jump, path;
  std::vector<float> angle;
  for (int i = 0; i < 5; ++i) {
    h.RunFrames(1);
    jump.push_back(j->transform.Position());
    path.push_back(p->transform.Position());
    angle.push_back(p->transform.Rotation());
  }
  // The height follows 4 * 2 * t * (1 - t): 1.5 at a quarter of the time, 2 at the middle and 1.5
  // again at three quarters, while x moves evenly.
  EXPECT_EQ(jump, (std::vector<Vec3>{{0, 0, 0}, {1, 1.5f, 0}, {2, 2, 0}, {3, 1.5f, 0}, {4, 0, 0}}));
  // The path starts at the object's own position, so the two given points make two stretches of
  // one unit, each taking half the time.
  EXPECT_EQ(path, (std::vector<Vec3>{{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1, 0.5f, 0}, {1, 1, 0}}));
  // Turned along the path, the object faces 0 degrees on the stretch to the right and 90 on the
  // stretch upwards.
  EXPECT_FLOAT_EQ(angle[1], 0);
  EXPECT_FLOAT_EQ(angle[4], 90);
}

TEST(Tween, ValuesColoursAndFrom) {
  Testing::PlayHarness h(tenthSteps());
  float v = 1;
  struct Tinted : Component {
    Color color = Color::White();
  };
  auto* tinted = World::Create("tinted")->Add<Tinted>();
  const Color& c = tinted->color;
  // From swaps the ends: v jumps to 3 at once and runs back to 1, the value it had.
  Tweens::To([&] { return v; }, [&](float x) { v = x; }, 3, 0.2f).SetEase(Ease::Linear).From();
  Tweens::ColorTo(tinted, Color(0, 0, 0, 1), 0.2f).SetEase(Ease::Linear);
  Tweens::FadeTo(tinted, 0, 0.2f).SetEase(Ease::Linear);
  h.RunFrames(1);
  EXPECT_FLOAT_EQ(v, 3);
  h.RunFrames(1);
  EXPECT_FLOAT_EQ(v, 2);
  // Two tweens work on one colour. The colour tween alone would keep alpha at 1, so 0.5 here shows
  // that the fade's alpha stands, while red, at 0.5, comes from the colour tween.
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  h.RunFrames(1);
  EXPECT_FLOAT_EQ(v, 1);
  EXPECT_EQ(c, Color(0, 0, 0, 0));
  EXPECT_TRUE(Tweens::IsTweening(tinted) == false);
}

}  // namespace

namespace {

struct Bell : Engine::Component {
  int rings = 0;
  void Ring() { ++rings; }
};

TEST(TweenComponents, PathFromATemplateFliesAndReportsItsEnd) {
  Testing::PlayHarness h(tenthSteps());
  Messages::Register<Bell>("ring", &Bell::Ring);
  // The object is created dormant so that the component's fields are all filled in before Awaken
  // sets it going.
  auto* o = World::CreateDormant("butterfly");
  o->transform.SetPosition({1, 1, 0});
  auto* path = o->Add<TweenPath>();
  path->points = {{2, 0, 0}, {2, 2, 0}};
  path->pathType = PathType::Linear;
  path->duration = 0.4f;
  // A null target sends the message to the component's own object, where the Bell added below
  // takes it.
  path->onComplete = {MessageCall{nullptr, "ring", ""}};
  auto* bell = o->Add<Bell>();
  int completed = 0;
  path->Completed.Subscribe([&] { ++completed; });
  World::Awaken(o);
  h.RunFrames(6);
  // The points are offsets from where the object stood: (1, 1) plus (2, 2) is (3, 3).
  EXPECT_EQ(o->transform.Position(), Vec3(3, 3, 0));
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(bell->rings, 1);
  EXPECT_FALSE(path->IsPlaying());
  path->Play();
  h.RunFrames(2);
  // The second flight is killed without completion, so its end is not reported and the count stays
  // at 1.
  Tweens::Kill(o);  // as a game kills the path when its butterfly is caught
  h.RunFrames(6);
  EXPECT_EQ(completed, 1);
}

TEST(TweenComponents, PropertyAnimationWithMessagesToAnotherObject) {
  Testing::PlayHarness h(tenthSteps());
  Messages::Register<Bell>("ring", &Bell::Ring);
  auto* bellObj = World::Create("bell");
  auto* bell = bellObj->Add<Bell>();
  auto* o = World::CreateDormant("pop");
  auto* anim = o->Add<TweenAnimation>();
  anim->kind = TweenKind::Scale;
  anim->to = {2, 2, 1};
  anim->duration = 0.2f;
  anim->ease = Ease::Linear;
  // The first message goes to another object. The second has no target and no taker; it is logged
  // as a warning with the object's name, and the bell still rings.
  anim->onComplete = {MessageCall{bellObj, "ring", ""}, MessageCall{nullptr, "nothing here", ""}};
  World::Awaken(o);
  h.RunFrames(2);
  // Frame 2 is half of 0.2 seconds, and half way from 1 to 2 is 1.5.
  EXPECT_FLOAT_EQ(o->transform.LocalScale().x, 1.5f);
  h.RunFrames(2);
  EXPECT_EQ(bell->rings, 1);
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "TWEEN: no component of \"pop\" takes the message \"nothing here\""));
}

}  // namespace
