#pragma once
// Inside of the tween module: the tween objects behind the Tween handles.
#include <cstdint>
#include <exception>
#include <string>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/log/Guarded.h"
#include "engine/log/Log.h"
#include "engine/tween/Tween.h"

namespace Engine::detail {

class TweenCore {
 public:
  virtual ~TweenCore() = default;

  std::uint64_t id = 0;
  std::uint64_t targetKey = 0;  // dies with this target (0: none)
  std::uint64_t objectKey = 0;  // scene object the target sits on, for kill by object
  float duration = 0;
  float delay = 0;
  int loops = 1;  // -1: endless
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  float overshoot = kBackOvershoot;
  float period = 0;
  TweenTime time = TweenTime::Game;
  bool relative = false;
  bool from = false;

  bool fresh = true;      // not updated yet: its first update does not advance time
  bool started = false;   // past its delay, start values taken
  bool completed = false;
  bool dead = false;
  bool paused = false;
  bool nested = false;    // plays under a sequence
  double local = 0;       // playhead, delay included
  int lastLoop = 0;
  std::size_t slot = 0;   // index in the top-level list

  // Rarely set parts, kept out of line so the many plain tweens stay small.
  struct Extras {
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    std::function<float(float)> curve;
  };
  std::unique_ptr<Extras> extras;
  Extras& More() {
    if (!extras) extras = std::make_unique<Extras>();
    return *extras;
  }
  // Runs one of the callbacks if it is set; false when the tween died in it. A callback that
  // throws is logged and does not stop the other tweens of the frame.
  bool Fire(std::function<void()> Extras::*which) {
    if (!extras || !(extras.get()->*which)) return true;
    Guarded("TWEEN: callback failed", extras.get()->*which);
    return !dead;
  }

  bool TargetAlive() const { return targetKey == 0 || Tracked::LookupKey(targetKey) != nullptr; }
  bool Endless() const { return loops < 0; }
  // Playing length without the delay (infinity when endless).
  double PlayLength() const {
    if (Endless()) return std::numeric_limits<double>::infinity();
    return static_cast<double>(duration) * loops;
  }
  double Span() const { return delay + PlayLength(); }

  // Moves the playhead (delay included) and applies the value there, with callbacks.
  void Goto(double position);

  virtual bool IsSequence() const { return false; }

 protected:
  virtual void Begin() {}
  // eased: progress of the current loop after easing (yoyo already mirrored); loop: loop index.
  virtual void Apply(float eased, int loop) = 0;

 private:
  void render(double q);
};

// Arithmetic the value tweens need, for float, Vec3 and Color.
inline float Sub(float a, float b) { return a - b; }
inline Vec3 Sub(Vec3 a, Vec3 b) { return a - b; }
inline Color Sub(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
inline float Add(float a, float b) { return a + b; }
inline Vec3 Add(Vec3 a, Vec3 b) { return a + b; }
inline Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline float Mul(float a, float s) { return a * s; }
inline Vec3 Mul(Vec3 a, float s) { return a * s; }
inline Color Mul(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }

// Reads and writes a tweened value through two functions.
template <typename T>
struct FunctionAccess {
  std::function<T()> get;
  std::function<void(T)> set;
  T Get() const { return get(); }
  void Set(T v) const { set(v); }
};

// Reads and writes one property of a transform (no function objects in between).
template <typename T>
struct TransformAccess {
  Transform* t = nullptr;
  T (*get)(const Transform&) = nullptr;
  void (*set)(Transform&, T) = nullptr;
  T Get() const { return get(*t); }
  void Set(T v) const { set(*t, v); }
};

template <typename T, typename Access = FunctionAccess<T>>
class ValueCore : public TweenCore {
 public:
  Access access;
  T start{};
  T end{};
  T change{};

 protected:
  void Begin() override {
    T current = access.Get();
    if (from) {
      start = relative ? Add(current, end) : end;
      end = current;
    } else {
      start = current;
      if (relative) end = Add(current, end);
    }
    Adjust();
    change = Sub(end, start);
  }
  virtual void Adjust() {}
  void Apply(float eased, int loop) override {
    float f = loopType == LoopType::Incremental ? eased + static_cast<float>(loop) : eased;
    access.Set(Add(start, Mul(change, f)));
  }
};

// Registers a made tween with the manager and returns its id.
std::uint64_t AddTween(std::unique_ptr<TweenCore> core);
TweenCore* FindTween(std::uint64_t id);

}  // namespace Engine::detail
