/*
 * Creates tweens, hands out ids for them and advances them once per frame. A factory builds a core
 * and AddTween stores it in one shared State; handles hold just the id and look the core up on
 * each call, so a call on a freed tween does nothing. Update moves a core with Goto, which runs
 * callbacks and calls render, which turns time into loop and eased progress for Apply. A sequence
 * takes cores out of the top list and drives them from its own Apply. Ending a tween marks it
 * dead, and compact frees it later, when no update is running.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Loop.h"
#include "engine/time/Clock.h"
#include "engine/tween/TweenCore.h"

namespace Engine {
namespace detail {
namespace {

// Tolerance for comparing times and loop counts built from summed float deltas: a 1 s tween at
// 0.9999995 s counts as ended instead of waiting another frame.
constexpr double kEps = 1e-6;

struct State {
  // Owns the top-level tweens. An entry is null after a sequence has adopted its tween, until
  // compact closes the gap.
  std::vector<std::unique_ptr<TweenCore>> top;
  // Non-owning, and includes tweens nested in sequences, so an id must be erased before its core
  // is freed.
  std::unordered_map<std::uint64_t, TweenCore*> byId;
  // Starts at 1 because id 0 means no tween.
  std::uint64_t nextId = 1;
  // While set, compact leaves the list alone, so the index and the core Update is working on stay
  // valid.
  bool updating = false;
  // Set when the list holds dead or null entries for compact to remove.
  bool dirty = false;
  bool hooked = false;
};
State& st() {
  static State s;
  return s;
}

// Runs on each AddTween but registers once: Reset leaves hooked set, so tweens made afterwards do
// not add a second system.
void hookIntoLoop() {
  State& s = st();
  if (s.hooked) return;
  s.hooked = true;
  Loop::AddSystem(LoopPhase::AfterFrame, "Tweens", [] { Tweens::Update(Clock::Delta(), Clock::RealDelta()); }, 0);
  Loop::AddResetHook([] { Tweens::Reset(); });
}

void forget(TweenCore* c);

}  // namespace

// A tween whose Apply moves a playhead over its children instead of setting a value. Delay, loops
// and ease apply to the timeline as a whole, since the playhead comes from the eased progress.
class SequenceCore : public TweenCore {
 public:
  struct Child {
    double start = 0;
    std::unique_ptr<TweenCore> tween;  // null for a callback
    std::function<void()> callback;
    // Used by callbacks only; cleared when the playhead moves back before start, which lets the
    // callback run again on the next forward pass.
    bool fired = false;
  };
  std::vector<Child> children;
  double lastStart = 0;  // start of the last appended or joined entry, for Join
  double playhead = 0;
  int seenLoop = 0;

  bool IsSequence() const override { return true; }

  // The length is the latest end, not a sum: children at 0 with span 2 and at 1.5 with span 1 give
  // 2.5. A callback counts as zero length.
  void Recompute() {
    double d = 0;
    for (const auto& c : children) d = std::max(d, c.start + (c.tween ? c.tween->Span() : 0.0));
    duration = static_cast<float>(d);
  }
  double End() const { return duration; }

 protected:
  void Begin() override {
    // Insert and Prepend add at the back of the list, so it is put in time order here. The sort is
    // stable to keep entries with equal starts in the order they were added.
    std::stable_sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.start < b.start; });
    // Picks up child settings changed since the child was added. The starts of other children are
    // not moved by such a change.
    Recompute();
    playhead = 0;
    seenLoop = 0;
  }

  void Apply(float eased, int loop) override {
    if (loop != seenLoop) {
      // A new Restart or Incremental loop begins at 0 again. With duration 2, going from 1.9 to
      // 0.1 of the next loop moves to 2, then 0, then 0.1, so children reach their ends before
      // being rewound. Yoyo needs no jump, as its next loop runs back from the end.
      if (loop > seenLoop && loopType != LoopType::Yoyo) {
        moveTo(duration);  // finish the loop that just ended, then rewind
        moveTo(0);
      }
      seenLoop = loop;
    }
    moveTo(static_cast<double>(eased) * duration);
  }

 private:
  void step(Child& c, double t) {
    // An earlier child's callback may have killed the sequence during this same move.
    if (dead) return;
    if (!c.tween) {
      // Fires on reaching start going forward. On the way back fired is still set, so nothing runs
      // until the playhead has passed behind start and returned.
      if (t + kEps >= c.start && !c.fired) {
        c.fired = true;
        if (c.callback) c.callback();
      } else if (t + kEps < c.start) {
        c.fired = false;
      }
      return;
    }
    TweenCore* tw = c.tween.get();
    if (tw->dead) return;
    // Losing its target ends this child alone, without callbacks; the rest of the sequence plays
    // on.
    if (!tw->TargetAlive()) {
      tw->dead = true;
      return;
    }
    double lt = std::clamp(t - c.start, 0.0, tw->Span());
    // A child not yet reached must stay unstarted, or it would run its Begin and onStart too
    // early. With start 1 and t 0.5, lt is clamped to 0 and the child is left alone.
    if (t + kEps < c.start && !tw->started) return;
    // The clamp returns the same bound exactly, so a finished or fully rewound child is not
    // applied again and its onUpdate stays quiet.
    if (lt == tw->local && tw->started) return;
    tw->Goto(lt);
  }

  // Going back visits the children in reverse. When two of them change the same value, the later
  // one is undone first and the earlier one has the last word.
  void moveTo(double t) {
    if (t >= playhead) {
      for (auto& c : children) step(c, t);
    } else {
      for (auto it = children.rbegin(); it != children.rend(); ++it) step(*it, t);
    }
    playhead = t;
  }
};

namespace {

// Must run before the core is freed, or byId would keep dangling pointers to it and, for a
// sequence, to its children.
void forget(TweenCore* c) {
  st().byId.erase(c->id);
  if (c->IsSequence()) {
    for (auto& ch : static_cast<SequenceCore*>(c)->children)
      if (ch.tween) forget(ch.tween.get());
  }
}

// Sets flags and frees nothing, so code further up the call stack can still read the core.
// Children are marked too, which makes their handles read inactive.
void markDead(TweenCore* c) {
  c->dead = true;
  if (c->IsSequence()) {
    for (auto& ch : static_cast<SequenceCore*>(c)->children)
      if (ch.tween) markDead(ch.tween.get());
  }
  st().dirty = true;
}

// Closes gaps in place and keeps the order. From [A, null, dead, B], B moves to index 1 and the
// list shrinks to 2. Slot is rewritten along with the move because adopt finds a tween's owner
// through it.
void compact() {
  State& s = st();
  if (s.updating || !s.dirty) return;
  s.dirty = false;
  std::size_t w = 0;
  for (std::size_t r = 0; r < s.top.size(); ++r) {
    auto& p = s.top[r];
    if (!p) continue;
    if (p->dead) {
      // Erases the ids while the core still exists; the core itself goes when its entry is
      // overwritten or cut off by the resize.
      forget(p.get());
      continue;
    }
    p->slot = w;
    if (w != r) s.top[w] = std::move(p);
    ++w;
  }
  s.top.resize(w);
}

// Ends a tween that reached its end or was killed: marks it and runs its kill callback.
void finish(TweenCore* c) {
  if (c->dead) return;
  // Marked before the callback runs, so a Kill from inside it returns at once and onKill runs a
  // single time.
  markDead(c);
  if (c->extras && c->extras->onKill) {
    // Moved to a local because the callback may kill tweens, and the compact that follows can free
    // c while the function is running. For the same reason c is not read after the call.
    auto fn = std::move(c->extras->onKill);
    fn();
  }
}

void killCore(TweenCore* c, bool complete) {
  if (c->dead) return;
  if (complete && !c->completed) {
    // An endless tween has no end to jump to, so it stays where it is and just reports completion.
    // Others go to their full span, which starts them first if they were still waiting and fires
    // the completion callbacks from Goto.
    if (c->Endless()) {
      c->Fire(&TweenCore::Extras::onComplete);
    } else {
      c->Goto(c->Span());
    }
  }
  finish(c);
}

// A component maps to the key of the object that owns it, which lets a kill by object find tweens
// keyed to its components. Key 0 means no target.
std::uint64_t objectKeyOf(const Tracked* target) {
  if (!target) return 0;
  if (auto* comp = dynamic_cast<const Component*>(target)) return comp->Object().Key();
  return target->Key();
}

template <typename T>
Tween makeValue(std::function<T()> get, std::function<void(T)> set, T end, float duration, std::uint64_t targetKey,
                std::uint64_t objectKey) {
  auto c = std::make_unique<ValueCore<T>>();
  // The getter is stored here, not called: the start value is taken when the tween starts.
  c->access.get = std::move(get);
  c->access.set = std::move(set);
  c->end = end;
  c->duration = std::max(0.0f, duration);
  c->targetKey = targetKey;
  c->objectKey = objectKey;
  return Tween(AddTween(std::move(c)));
}

template <typename T>
Tween makeValue(std::function<T()> get, std::function<void(T)> set, T end, float duration, const Tracked* target) {
  return makeValue<T>(std::move(get), std::move(set), end, duration, target ? target->Key() : 0, objectKeyOf(target));
}

// Transform tweens are keyed by the scene object.
template <typename T>
Tween onTransform(Transform& t, T (*get)(const Transform&), void (*set)(Transform&, T), T end, float duration) {
  auto c = std::make_unique<ValueCore<T, TransformAccess<T>>>();
  c->access = {&t, get, set};
  c->end = end;
  c->duration = std::max(0.0f, duration);
  c->targetKey = c->objectKey = t.Object().Key();
  return Tween(AddTween(std::move(c)));
}

// One axis of a transform vector; the other axes are read back each frame, so other tweens
// may move them meanwhile.
template <Vec3 (Transform::*Get)() const, void (Transform::*Set)(Vec3), float Vec3::*Axis>
Tween axisTween(Transform& t, float to, float d) {
  // T is named explicitly because a lambda converts to a function pointer parameter only when T
  // need not be deduced from it.
  return onTransform<float>(
      t, [](const Transform& tr) { return (tr.*Get)().*Axis; },
      [](Transform& tr, float v) {
        Vec3 p = (tr.*Get)();
        p.*Axis = v;
        (tr.*Set)(p);
      },
      to, d);
}

// Brings an angle into the range above -180 up to and including 180: 350 gives -10, -190 gives
// 170, and -180 gives 180.
float wrap180(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

class RotateCore : public ValueCore<Vec3, TransformAccess<Vec3>> {
 public:
  RotateMode mode = RotateMode::Fast;

 protected:
  void Adjust() override {
    if (mode != RotateMode::Fast) return;
    // Replaces the end with the nearest equivalent angle on each axis. From 350 to 10 the
    // difference of -340 wraps to 20, so the end becomes 370 and the turn is 20 degrees forward.
    end = {start.x + wrap180(end.x - start.x), start.y + wrap180(end.y - start.y), start.z + wrap180(end.z - start.z)};
  }
};

Tween makeRotate(Transform& t, Vec3 to, float duration, RotateMode mode, bool local) {
  auto c = std::make_unique<RotateCore>();
  if (local) {
    c->access = {&t, [](const Transform& tr) { return tr.LocalEulerAngles(); },
                 [](Transform& tr, Vec3 e) { tr.SetLocalEulerAngles(e); }};
  } else {
    c->access = {&t, [](const Transform& tr) { return tr.EulerAngles(); },
                 [](Transform& tr, Vec3 e) { tr.SetEulerAngles(e); }};
  }
  c->mode = mode;
  // LocalAxisAdd works through the relative flag, so `to` is then an amount to turn rather than a
  // final angle.
  c->relative = mode == RotateMode::LocalAxisAdd;
  c->end = to;
  c->duration = std::max(0.0f, duration);
  c->targetKey = c->objectKey = t.Object().Key();
  return Tween(AddTween(std::move(c)));
}

// Takes time but changes no value; serves as a delayed call through its onComplete and as a gap in
// a sequence.
class CallCore : public TweenCore {
 protected:
  void Apply(float, int) override {}
};

}  // namespace

std::uint64_t AddTween(std::unique_ptr<TweenCore> core) {
  hookIntoLoop();
  State& s = st();
  core->id = s.nextId++;
  // The index the core is about to get from push_back; the two must agree for adopt to accept the
  // tween later.
  core->slot = s.top.size();
  s.byId[core->id] = core.get();
  std::uint64_t id = core->id;
  s.top.push_back(std::move(core));
  return id;
}

// Also finds nested tweens and dead ones not yet compacted, so callers test dead where it matters.
// The pointer can be freed by a later compact or Reset and should not be kept.
TweenCore* FindTween(std::uint64_t id) {
  if (id == 0) return nullptr;
  auto& m = st().byId;
  auto it = m.find(id);
  return it == m.end() ? nullptr : it->second;
}

void TweenCore::Goto(double position) {
  local = position;
  if (position + 1e-9 < delay) {
    // Reached when a sequence rewinds a started child into its delay: the value must return to its
    // beginning.
    if (started) render(0);
    return;
  }
  if (!started) {
    started = true;
    Begin();
    if (!Fire(&Extras::onStart)) return;
  }
  double q = position - delay;
  render(q);
  // Applying the value may have run callbacks that ended this tween, notably when it is a
  // sequence.
  if (dead) return;
  if (!Fire(&Extras::onUpdate)) return;
  bool atEnd = !Endless() && q + kEps >= PlayLength();
  if (atEnd && !completed) {
    completed = true;
    // Render reports a finished loop when the index rises, and the index stops at loops - 1. With
    // 3 loops it goes 0, 1, 2 and gives two reports; the third comes from here.
    if (!Fire(&Extras::onStepComplete)) return;
    Fire(&Extras::onComplete);
  } else if (!atEnd) {
    // Moving back from the end re-arms completion, so a child replayed by a looping sequence
    // reports it again.
    completed = false;
  }
}

void TweenCore::render(double q) {
  int loop = 0;
  float t = 1;
  // Zero length would divide by zero; t stays 1, so the tween lands on the end of its last loop.
  if (duration <= 0) {
    loop = Endless() ? 0 : loops - 1;
  } else {
    double n = q / duration;
    double r = std::round(n);
    // Snaps to a loop boundary missed through rounding, so 0.9999999 becomes 1 and the next loop
    // starts on time.
    if (std::fabs(n - r) < kEps) n = r;
    // Past the end, the result is the last loop at t 1, not a further loop at t 0, which would
    // show the start value.
    if (!Endless() && n >= loops) {
      loop = loops - 1;
    } else {
      loop = static_cast<int>(std::floor(n));
      t = static_cast<float>(n - loop);
    }
  }
  // A long frame can cross several loops; each one is reported, so going from index 0 to 2 fires
  // twice. Going back lowers lastLoop silently.
  while (lastLoop < loop) {
    ++lastLoop;
    if (!Fire(&Extras::onStepComplete)) return;
  }
  if (loop < lastLoop) lastLoop = loop;
  float lt = (loopType == LoopType::Yoyo && (loop & 1)) ? 1 - t : t;
  float e = extras && extras->curve ? extras->curve(lt) : EaseValue(ease, lt, overshoot, period);
  Apply(e, loop);
}

}  // namespace detail

using detail::FindTween;
using detail::TweenCore;

// ---- Tween handle ----

bool Tween::IsActive() const {
  TweenCore* c = FindTween(id_);
  return c && !c->dead;
}
bool Tween::IsPlaying() const {
  TweenCore* c = FindTween(id_);
  return c && !c->dead && !c->paused && c->started;
}
bool Tween::IsComplete() const {
  TweenCore* c = FindTween(id_);
  return c && c->completed;
}

Tween& Tween::SetEase(Ease ease, float overshoot, float period) {
  if (TweenCore* c = FindTween(id_)) {
    c->ease = ease;
    c->overshoot = overshoot;
    c->period = period;
    // Render prefers a custom curve over the named ease, so it has to be removed for the new ease
    // to show.
    if (c->extras) c->extras->curve = nullptr;
  }
  return *this;
}
Tween& Tween::SetEase(std::function<float(float)> curve) {
  if (TweenCore* c = FindTween(id_)) c->More().curve = std::move(curve);
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (TweenCore* c = FindTween(id_)) c->delay = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (TweenCore* c = FindTween(id_)) {
    if (c->nested && loops < 0) {
      Log::Warning("TWEEN: an endless loop inside a sequence plays once");
      loops = 1;
    }
    // Any negative count becomes -1 and 0 becomes 1. For a nested tween the check above has
    // already turned a negative count into 1.
    c->loops = loops < 0 ? -1 : std::max(1, loops);
    c->loopType = type;
  }
  return *this;
}
Tween& Tween::SetTime(TweenTime time) {
  if (TweenCore* c = FindTween(id_)) c->time = time;
  return *this;
}
Tween& Tween::SetRelative(bool relative) {
  if (TweenCore* c = FindTween(id_)) c->relative = relative;
  return *this;
}
Tween& Tween::From() {
  if (TweenCore* c = FindTween(id_)) c->from = true;
  return *this;
}
Tween& Tween::SetTarget(const Tracked* target) {
  if (TweenCore* c = FindTween(id_)) {
    // Replaces both keys together, since kills by component and by object compare different ones.
    // Null leaves the tween without a target.
    c->targetKey = target ? target->Key() : 0;
    c->objectKey = detail::objectKeyOf(target);
  }
  return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
  if (TweenCore* c = FindTween(id_)) c->More().onStart = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (TweenCore* c = FindTween(id_)) c->More().onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
  if (TweenCore* c = FindTween(id_)) c->More().onStepComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (TweenCore* c = FindTween(id_)) c->More().onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
  if (TweenCore* c = FindTween(id_)) c->More().onKill = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  if (TweenCore* c = FindTween(id_)) {
    detail::killCore(c, complete);
    // Frees the tween right away outside an update; inside one this does nothing and the end of
    // Update does it.
    detail::compact();
  }
}
void Tween::Complete() { Kill(true); }
void Tween::Pause() {
  if (TweenCore* c = FindTween(id_)) c->paused = true;
}
void Tween::Play() {
  if (TweenCore* c = FindTween(id_)) c->paused = false;
}

float Tween::Elapsed() const {
  TweenCore* c = FindTween(id_);
  // Local time counts from the start of the delay, so the difference is negative while waiting and
  // reads as 0.
  return c ? static_cast<float>(std::max(0.0, c->local - c->delay)) : 0.0f;
}
float Tween::Duration(bool includeLoops) const {
  TweenCore* c = FindTween(id_);
  if (!c) return 0;
  return includeLoops ? static_cast<float>(c->PlayLength()) : c->duration;
}

void Tween::await_suspend(std::coroutine_handle<> h) const {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Until;
  // The predicate captures the id, not this, because the awaited handle may be a temporary. It
  // turns true however the tween ends: completed, killed, or lost with its target.
  std::uint64_t id = id_;
  w.predicate = [id] { return !Tween(id).IsActive(); };
  detail::SetWait(h, std::move(w));
}

// ---- sequences ----

namespace {

// Gate for the building calls: null for a plain, dead or started tween, which turns the call into
// a no-op. Once started, the children have been sorted and the length fixed.
detail::SequenceCore* sequenceOf(std::uint64_t id) {
  TweenCore* c = FindTween(id);
  if (!c || c->dead || !c->IsSequence()) return nullptr;
  auto* s = static_cast<detail::SequenceCore*>(c);
  if (s->started) {
    Log::Warning("TWEEN: a sequence cannot change once it has started");
    return nullptr;
  }
  return s;
}

// Takes a top-level tween out of the manager's list for a sequence.
std::unique_ptr<TweenCore> adopt(const Tween& tween, const detail::SequenceCore* into) {
  TweenCore* c = FindTween(tween.Id());
  // Refusing c == into keeps a sequence from owning itself.
  if (!c || c->dead || c == into) return nullptr;
  if (c->nested || c->started) {
    Log::Warning("TWEEN: only a tween that has not started and is in no other sequence can join a sequence");
    return nullptr;
  }
  auto& top = detail::st().top;
  // Ownership is taken only if the slot really holds this core. The move leaves a null entry,
  // hence the dirty flag.
  if (c->slot >= top.size() || top[c->slot].get() != c) return nullptr;
  std::unique_ptr<TweenCore> owned = std::move(top[c->slot]);
  detail::st().dirty = true;
  owned->nested = true;
  if (owned->Endless()) {
    Log::Warning("TWEEN: an endless loop inside a sequence plays once");
    // The sequence computes its length from child spans, so a child needs an end.
    owned->loops = 1;
  }
  return owned;
}

// An empty stretch of a sequence.
std::unique_ptr<TweenCore> makeGap(float seconds) {
  // A gap never enters the top list, so it skips AddTween. It still gets an id and a byId entry,
  // like the other children.
  auto gap = std::make_unique<detail::CallCore>();
  gap->duration = std::max(0.0f, seconds);
  gap->ease = Ease::Linear;
  gap->nested = true;
  gap->id = detail::st().nextId++;
  detail::st().byId[gap->id] = gap.get();
  return gap;
}

void addChild(detail::SequenceCore* s, double start, std::unique_ptr<TweenCore> tween, std::function<void()> fn) {
  detail::SequenceCore::Child ch;
  ch.start = start;
  ch.tween = std::move(tween);
  ch.callback = std::move(fn);
  s->children.push_back(std::move(ch));
  // Keeps End() current, so the next Append lands after this entry.
  s->Recompute();
}

}  // namespace

TweenSequence& TweenSequence::Append(Tween tween) {
  if (auto* s = sequenceOf(id_)) {
    if (auto owned = adopt(tween, s)) {
      // Set after adopt has succeeded, so a refused tween leaves the timeline as it was. End is
      // the latest end so far, which an earlier Insert may have pushed beyond the last appended
      // tween.
      s->lastStart = s->End();
      addChild(s, s->lastStart, std::move(owned), nullptr);
    }
  }
  return *this;
}
TweenSequence& TweenSequence::Join(Tween tween) {
  if (auto* s = sequenceOf(id_)) {
    // Joins at lastStart without changing it: after appending A (1 s) and B (2 s), a joined C
    // starts at 1 with B.
    if (auto owned = adopt(tween, s)) addChild(s, s->lastStart, std::move(owned), nullptr);
  }
  return *this;
}
TweenSequence& TweenSequence::Insert(float atSeconds, Tween tween) {
  if (auto* s = sequenceOf(id_)) {
    if (auto owned = adopt(tween, s)) addChild(s, std::max(0.0f, atSeconds), std::move(owned), nullptr);
  }
  return *this;
}
TweenSequence& TweenSequence::Prepend(Tween tween) {
  if (auto* s = sequenceOf(id_)) {
    if (auto owned = adopt(tween, s)) {
      // Read before ownership moves on. Prepending 0.5 s shifts a child at 1 to 1.5, and lastStart
      // moves with it so that Join still finds its partner.
      double shift = owned->Span();
      for (auto& c : s->children) c.start += shift;
      s->lastStart += shift;
      addChild(s, 0, std::move(owned), nullptr);
    }
  }
  return *this;
}
TweenSequence& TweenSequence::AppendInterval(float seconds) {
  if (auto* s = sequenceOf(id_)) {
    // The gap counts as the last entry, so a Join after it starts together with the gap.
    s->lastStart = s->End();
    addChild(s, s->lastStart, makeGap(seconds), nullptr);
  }
  return *this;
}
TweenSequence& TweenSequence::PrependInterval(float seconds) {
  if (auto* s = sequenceOf(id_)) {
    auto gap = makeGap(seconds);
    double shift = gap->duration;
    for (auto& c : s->children) c.start += shift;
    s->lastStart += shift;
    addChild(s, 0, std::move(gap), nullptr);
  }
  return *this;
}
TweenSequence& TweenSequence::AppendCallback(std::function<void()> fn) {
  // Leaves lastStart alone: a Join after the callback still pairs with the tween before it.
  if (auto* s = sequenceOf(id_)) addChild(s, s->End(), nullptr, std::move(fn));
  return *this;
}
TweenSequence& TweenSequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  if (auto* s = sequenceOf(id_)) addChild(s, std::max(0.0f, atSeconds), nullptr, std::move(fn));
  return *this;
}

// ---- factories ----

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                 const Tracked* target) {
  // Both functions run on later updates, so whatever they capture must outlive the tween.
  return detail::makeValue<float>(std::move(get), std::move(set), end, duration, target);
}
Tween Tweens::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration,
                 const Tracked* target) {
  return detail::makeValue<Vec3>(std::move(get), std::move(set), end, duration, target);
}
Tween Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration,
                 const Tracked* target) {
  return detail::makeValue<Color>(std::move(get), std::move(set), end, duration, target);
}

using detail::axisTween;
using detail::onTransform;

Tween Tweens::Move(Transform& t, Vec3 to, float d) {
  return onTransform<Vec3>(t, [](const Transform& tr) { return tr.Position(); },
                           [](Transform& tr, Vec3 p) { tr.SetPosition(p); }, to, d);
}
Tween Tweens::MoveX(Transform& t, float to, float d) {
  return axisTween<&Transform::Position, &Transform::SetPosition, &Vec3::x>(t, to, d);
}
Tween Tweens::MoveY(Transform& t, float to, float d) {
  return axisTween<&Transform::Position, &Transform::SetPosition, &Vec3::y>(t, to, d);
}
Tween Tweens::MoveZ(Transform& t, float to, float d) {
  return axisTween<&Transform::Position, &Transform::SetPosition, &Vec3::z>(t, to, d);
}
Tween Tweens::LocalMove(Transform& t, Vec3 to, float d) {
  return onTransform<Vec3>(t, [](const Transform& tr) { return tr.LocalPosition(); },
                           [](Transform& tr, Vec3 p) { tr.SetLocalPosition(p); }, to, d);
}
Tween Tweens::LocalMoveX(Transform& t, float to, float d) {
  return axisTween<&Transform::LocalPosition, &Transform::SetLocalPosition, &Vec3::x>(t, to, d);
}
Tween Tweens::LocalMoveY(Transform& t, float to, float d) {
  return axisTween<&Transform::LocalPosition, &Transform::SetLocalPosition, &Vec3::y>(t, to, d);
}
Tween Tweens::LocalMoveZ(Transform& t, float to, float d) {
  return axisTween<&Transform::LocalPosition, &Transform::SetLocalPosition, &Vec3::z>(t, to, d);
}
Tween Tweens::Scale(Transform& t, Vec3 to, float d) {
  return onTransform<Vec3>(t, [](const Transform& tr) { return tr.LocalScale(); },
                           [](Transform& tr, Vec3 s) { tr.SetLocalScale(s); }, to, d);
}
Tween Tweens::Scale(Transform& t, float to, float d) { return Scale(t, Vec3{to, to, to}, d); }
Tween Tweens::ScaleX(Transform& t, float to, float d) {
  return axisTween<&Transform::LocalScale, &Transform::SetLocalScale, &Vec3::x>(t, to, d);
}
Tween Tweens::ScaleY(Transform& t, float to, float d) {
  return axisTween<&Transform::LocalScale, &Transform::SetLocalScale, &Vec3::y>(t, to, d);
}
Tween Tweens::ScaleZ(Transform& t, float to, float d) {
  return axisTween<&Transform::LocalScale, &Transform::SetLocalScale, &Vec3::z>(t, to, d);
}
Tween Tweens::Rotate(Transform& t, Vec3 to, float d, RotateMode mode) { return detail::makeRotate(t, to, d, mode, false); }
Tween Tweens::LocalRotate(Transform& t, Vec3 to, float d, RotateMode mode) {
  return detail::makeRotate(t, to, d, mode, true);
}

TweenSequence Tweens::Sequence(const Tracked* target) {
  auto c = std::make_unique<detail::SequenceCore>();
  // Linear keeps one sequence second equal to one child second; another ease would speed up and
  // slow down the whole timeline.
  c->ease = Ease::Linear;
  c->targetKey = target ? target->Key() : 0;
  c->objectKey = detail::objectKeyOf(target);
  return TweenSequence(detail::AddTween(std::move(c)));
}

Tween Tweens::DelayedCall(float seconds, std::function<void()> fn, const Tracked* target) {
  auto c = std::make_unique<detail::CallCore>();
  c->duration = std::max(0.0f, seconds);
  c->ease = Ease::Linear;
  // Runs when the time is up, or at once on Complete; a plain Kill drops it. With 0 seconds it
  // runs in the tween's first update.
  c->More().onComplete = std::move(fn);
  c->targetKey = target ? target->Key() : 0;
  c->objectKey = detail::objectKeyOf(target);
  return Tween(detail::AddTween(std::move(c)));
}

// ---- kill by target, update ----

namespace {

template <typename Pred>
int killWhere(Pred pred, bool complete) {
  auto& top = detail::st().top;
  // Collect first: completion callbacks may add or kill tweens.
  std::vector<std::uint64_t> ids;
  for (auto& p : top)
    if (p && !p->dead && !p->nested && pred(*p)) ids.push_back(p->id);
  int n = 0;
  for (auto id : ids) {
    // Looked up again by id, since a callback of an earlier kill may have ended or freed this one;
    // such a tween is not counted.
    if (TweenCore* c = FindTween(id); c && !c->dead) {
      detail::killCore(c, complete);
      ++n;
    }
  }
  detail::compact();
  return n;
}

bool isObject(const Tracked* t) { return dynamic_cast<const SceneObject*>(t) != nullptr; }

}  // namespace

int Tweens::Kill(const Tracked* target, bool complete) {
  if (!target) return 0;
  std::uint64_t key = target->Key();
  // An object matches through objectKey and so covers its components; a component matches just the
  // tweens keyed to it.
  if (isObject(target)) return killWhere([key](const TweenCore& c) { return c.objectKey == key; }, complete);
  return killWhere([key](const TweenCore& c) { return c.targetKey == key; }, complete);
}
int Tweens::Kill(const Transform& target, bool complete) {
  std::uint64_t key = target.Object().Key();
  // Compares targetKey with the object's key, which finds the transform's tweens but leaves those
  // keyed to the object's components running.
  return killWhere([key](const TweenCore& c) { return c.targetKey == key; }, complete);
}
int Tweens::Complete(const Tracked* target) { return Kill(target, true); }

bool Tweens::IsTweening(const Tracked* target) {
  if (!target) return false;
  std::uint64_t key = target->Key();
  bool obj = isObject(target);
  // Follows the same key rule as Kill. Tweens inside a sequence are skipped; the sequence counts
  // by its own keys.
  for (auto& p : detail::st().top)
    if (p && !p->dead && !p->nested && (obj ? p->objectKey == key : p->targetKey == key)) return true;
  return false;
}
bool Tweens::IsTweening(const Transform& target) {
  std::uint64_t key = target.Object().Key();
  for (auto& p : detail::st().top)
    if (p && !p->dead && !p->nested && p->targetKey == key) return true;
  return false;
}

void Tweens::KillAll(bool complete) {
  killWhere([](const TweenCore&) { return true; }, complete);
}

std::size_t Tweens::Count() {
  std::size_t n = 0;
  for (auto& p : detail::st().top)
    if (p && !p->dead && !p->nested) ++n;
  return n;
}

void Tweens::Update(float gameDelta, float realDelta) {
  auto& s = detail::st();
  // A callback may call Update again; the inner call must not clear the flag or compact while the
  // outer loop is still running.
  bool outer = !s.updating;
  s.updating = true;
  // Goes by index and rereads the size because callbacks can add tweens and reallocate the list;
  // tweens added during the pass are reached in it as well.
  for (std::size_t i = 0; i < s.top.size(); ++i) {
    TweenCore* c = s.top[i].get();
    if (!c || c->dead || c->nested) continue;
    if (!c->TargetAlive()) {
      detail::markDead(c);  // quietly: no callbacks once the target is gone
      continue;
    }
    if (c->paused) continue;
    // The first update advances by 0 and just takes the start. With deltas of 0.5 a 1 s tween
    // stands at 0, 0.5 and 1, ending in its third update. A paused tween stays fresh until it
    // plays.
    double dt = c->fresh ? 0.0 : (c->time == TweenTime::Game ? gameDelta : realDelta);
    c->fresh = false;
    c->Goto(c->local + dt);
    if (c->completed && !c->dead) detail::finish(c);
  }
  if (outer) {
    s.updating = false;
    detail::compact();
  }
}

void Tweens::Reset() {
  auto& s = detail::st();
  // Destroys the cores without callbacks. The id counter is kept, so a handle from before the
  // reset can never match a tween made after it.
  s.top.clear();
  s.byId.clear();
  s.dirty = false;
}

}  // namespace Engine
