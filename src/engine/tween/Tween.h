#pragma once
#include <array>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace Engine {

class Transform;
class SceneObject;

enum class LoopType { Restart, Yoyo, Incremental };
enum class TweenTime { Game, Unscaled };
// Fast: the shortest way (at most 180° per axis); FastBeyond360: exactly to the given angles, whole
// turns included; LocalAxisAdd: the angles are added to the current ones.
enum class RotateMode { Fast, FastBeyond360, LocalAxisAdd };
enum class PathType { Linear, CatmullRom };
// Full: each shake step turns the direction by a random angle; Harmonic: the direction swings
// back and forth, turned by a smaller random angle, which reads as a steadier wobble.
enum class ShakeRandomness { Full, Harmonic };

inline constexpr auto EnumEntries(LoopType*) {
  return std::array{std::pair{"Restart", LoopType::Restart}, std::pair{"Yoyo", LoopType::Yoyo},
                    std::pair{"Incremental", LoopType::Incremental}};
}
inline constexpr auto EnumEntries(TweenTime*) {
  return std::array{std::pair{"Game", TweenTime::Game}, std::pair{"Unscaled", TweenTime::Unscaled}};
}
inline constexpr auto EnumEntries(RotateMode*) {
  return std::array{std::pair{"Fast", RotateMode::Fast}, std::pair{"FastBeyond360", RotateMode::FastBeyond360},
                    std::pair{"LocalAxisAdd", RotateMode::LocalAxisAdd}};
}
inline constexpr auto EnumEntries(PathType*) {
  return std::array{std::pair{"Linear", PathType::Linear}, std::pair{"CatmullRom", PathType::CatmullRom}};
}
inline constexpr auto EnumEntries(ShakeRandomness*) {
  return std::array{std::pair{"Full", ShakeRandomness::Full}, std::pair{"Harmonic", ShakeRandomness::Harmonic}};
}

// A running tween, by id. Copies refer to the same tween; once the tween has ended (completed,
// killed, or its target destroyed) every call on it does nothing and the queries read false.
// Setters are meant for the frame the tween is made in, before it has started playing.
//
// Timing: a tween made during a frame takes its start values in that frame's tween update and
// advances from the next frame on, so a tween of d seconds ends exactly d seconds of (game or
// unscaled) time after the frame it was made in. A zero-length tween ends in its first update.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::uint64_t id) : id_(id) {}

  std::uint64_t Id() const { return id_; }
  bool IsActive() const;     // still exists: waiting, playing or paused
  bool IsPlaying() const;    // active, not paused, past its delay
  bool IsComplete() const;   // reached its end (also true after it is gone if it ended that way)
  explicit operator bool() const { return IsActive(); }

  Tween& SetEase(Ease ease, float overshoot = kBackOvershoot, float period = 0);
  Tween& SetEase(std::function<float(float)> curve);
  Tween& SetDelay(float seconds);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: endless
  Tween& SetTime(TweenTime time);
  Tween& SetUnscaled(bool unscaled = true) { return SetTime(unscaled ? TweenTime::Unscaled : TweenTime::Game); }
  Tween& SetRelative(bool relative = true);  // the end value is added to the start value
  Tween& From();                             // plays from the end value to the current one
  // Keys the tween to a target: it dies quietly with it and Tweens::Kill(target) finds it.
  Tween& SetTarget(const Tracked* target);
  Tween& OnStart(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnStepComplete(std::function<void()> fn);  // end of every loop
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnKill(std::function<void()> fn);          // whenever it ends, except with its target

  // complete: jump to the end and run the completion callback first.
  void Kill(bool complete = false);
  void Complete();
  void Pause();
  void Play();

  float Elapsed() const;   // seconds played, delay excluded, loops included
  float Duration(bool includeLoops = true) const;

  // co_await tween; in a routine resumes once the tween has ended.
  bool await_ready() const { return !IsActive(); }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}

 protected:
  std::uint64_t id_ = 0;
};

// A timeline of tweens. Tweens added to it leave the top level and play under the sequence.
class TweenSequence : public Tween {
 public:
  TweenSequence() = default;
  explicit TweenSequence(std::uint64_t id) : Tween(id) {}

  TweenSequence& Append(Tween tween);               // after everything added so far
  TweenSequence& Join(Tween tween);                 // together with the last appended or joined
  TweenSequence& Insert(float atSeconds, Tween tween);
  TweenSequence& Prepend(Tween tween);              // before everything, shifting it
  TweenSequence& AppendInterval(float seconds);
  TweenSequence& PrependInterval(float seconds);
  TweenSequence& AppendCallback(std::function<void()> fn);
  TweenSequence& InsertCallback(float atSeconds, std::function<void()> fn);
};

struct ShakeOptions {
  int vibrato = 10;          // shakes per second
  float randomness = 90;     // degrees the direction may turn between shakes (0…180)
  bool snapping = false;     // whole units only
  bool fadeOut = true;       // strength falls to 0 towards the end
  ShakeRandomness mode = ShakeRandomness::Full;
};

struct PathOptions {
  PathType type = PathType::Linear;
  bool closed = false;        // return to the start point
  bool local = false;         // the points are local positions
  bool orientToPath = false;  // turn the x axis along the path (rotation about z)
  float orientOffset = 0;     // degrees added to the path angle
  int resolution = 10;        // curve samples per segment for CatmullRom
};

// Makes tweens and runs them, once per frame after the routines. All main thread.
class Tweens {
 public:
  // Plain values; the target (if any) keys the tween.
  static Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                  const Tracked* target = nullptr);
  static Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration,
                  const Tracked* target = nullptr);
  static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration,
                  const Tracked* target = nullptr);
  // Colour and alpha of a component with a public `color` (sprite renderers, images, labels) or
  // with GetColor()/SetColor(Color); keyed to that component.
  template <typename T>
  static Tween ColorTo(T* target, Color end, float duration) {
    return To([target] { return colorOf(target); }, [target](Color c) { setColorOf(target, c); }, end, duration, target);
  }
  template <typename T>
  static Tween FadeTo(T* target, float alpha, float duration) {
    return To([target] { return colorOf(target).a; },
              [target](float a) { setColorOf(target, colorOf(target).WithAlpha(a)); }, alpha, duration, target);
  }

  // Transforms (keyed by their scene object). World positions unless the name says local.
  static Tween Move(Transform& t, Vec3 to, float duration);
  static Tween MoveX(Transform& t, float to, float duration);
  static Tween MoveY(Transform& t, float to, float duration);
  static Tween MoveZ(Transform& t, float to, float duration);
  static Tween LocalMove(Transform& t, Vec3 to, float duration);
  static Tween LocalMoveX(Transform& t, float to, float duration);
  static Tween LocalMoveY(Transform& t, float to, float duration);
  static Tween LocalMoveZ(Transform& t, float to, float duration);
  static Tween Scale(Transform& t, Vec3 to, float duration);  // local scale
  static Tween Scale(Transform& t, float to, float duration);
  static Tween ScaleX(Transform& t, float to, float duration);
  static Tween ScaleY(Transform& t, float to, float duration);
  static Tween ScaleZ(Transform& t, float to, float duration);
  static Tween Rotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
  static Tween LocalRotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);

  // Effects that return to where they started.
  static Tween PunchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
  static Tween PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
  static Tween PunchRotation(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
  static Tween ShakePosition(Transform& t, float duration, Vec3 strength, ShakeOptions options = {});
  static Tween ShakePosition(Transform& t, float duration, float strength = 1, ShakeOptions options = {});
  static Tween ShakeRotation(Transform& t, float duration, Vec3 strength, ShakeOptions options = {});
  static Tween ShakeRotation(Transform& t, float duration, float strength = 90, ShakeOptions options = {});
  static Tween ShakeScale(Transform& t, float duration, Vec3 strength, ShakeOptions options = {});
  static Tween ShakeScale(Transform& t, float duration, float strength = 1, ShakeOptions options = {});

  // Arcs of the given height from the current world position to `to`.
  static Tween Jump(Transform& t, Vec3 to, float power, int jumps, float duration, bool snapping = false);
  // Along the points at constant speed, starting from the current position.
  static Tween Path(Transform& t, std::vector<Vec3> points, float duration, PathOptions options = {});

  static TweenSequence Sequence(const Tracked* target = nullptr);
  // A callback after the given seconds, as a tween (killable, awaitable, keyed to its target).
  static Tween DelayedCall(float seconds, std::function<void()> fn, const Tracked* target = nullptr);

  // Kill by target: a scene object means every tween on it (its transform and its components);
  // a component means the tweens keyed to it. Returns how many were killed.
  static int Kill(const Tracked* target, bool complete = false);
  static int Kill(const Transform& target, bool complete = false);
  static int Complete(const Tracked* target);
  static bool IsTweening(const Tracked* target);
  static bool IsTweening(const Transform& target);
  static void KillAll(bool complete = false);
  static std::size_t Count();  // top-level tweens alive

  // One update; the frame loop calls this with the frame's game and real deltas.
  static void Update(float gameDelta, float realDelta);
  static void Reset();  // drops every tween without callbacks

 private:
  template <typename T>
  static Color colorOf(T* t) {
    if constexpr (requires { t->GetColor(); }) {
      return t->GetColor();
    } else {
      return t->color;
    }
  }
  template <typename T>
  static void setColorOf(T* t, Color c) {
    if constexpr (requires { t->SetColor(c); }) {
      t->SetColor(c);
    } else {
      t->color = c;
    }
  }
};

}  // namespace Engine
