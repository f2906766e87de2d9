// Punch, shake, jump and path tweens.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/SceneObject.h"
#include "engine/random/Random.h"
#include "engine/tween/TweenCore.h"

namespace Engine {
namespace {

using detail::TweenCore;

constexpr float kPi = std::numbers::pi_v<float>;

// Accessors of one transform property, as a punch or shake moves it.
enum class Prop { Position, Rotation, Scale };

// Works on local values, so a punched or shaken object still moves along with its parent.
struct Access {
  Transform* t;
  Prop prop;
  Vec3 Get() const {
    switch (prop) {
      case Prop::Position: return t->LocalPosition();
      case Prop::Rotation: return t->LocalEulerAngles();
      case Prop::Scale: return t->LocalScale();
    }
    return {};
  }
  void Set(Vec3 v) const {
    switch (prop) {
      case Prop::Position: t->SetLocalPosition(v); break;
      case Prop::Rotation: t->SetLocalEulerAngles(v); break;
      case Prop::Scale: t->SetLocalScale(v); break;
    }
  }
};

Vec3 snap(Vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

// Offset of a punch at progress t: `vibrato` swings that die away linearly; swings against the
// punch direction are scaled by the elasticity.
float punchWave(float t, int vibrato, float elasticity) {
  // No offset at either end, so the property finishes exactly on its start value; an ease that
  // overshoots 0..1 adds nothing either.
  if (t <= 0 || t >= 1) return 0;
  // With vibrato 10, t = 0.025 is the first peak and gives 1 * 0.975. At t = 0.075 the swing is
  // negative, and elasticity 0.5 makes it -0.5 * 0.925.
  float w = std::sin(2 * kPi * static_cast<float>(std::max(1, vibrato)) * t);
  if (w < 0) w *= elasticity;
  return w * (1 - t);
}

class PunchCore : public TweenCore {
 public:
  Access access{};
  Vec3 punch;
  int vibrato = 10;
  float elasticity = 1;
  Vec3 start;

 protected:
  // Apply() adds its offset to this stored value, not to the current one, so offsets don't pile up
  // and other writes to the property are overwritten while the punch plays.
  void Begin() override { start = access.Get(); }
  void Apply(float e, int) override { access.Set(start + punch * punchWave(e, vibrato, elasticity)); }
};

// All random choices are made in Begin(); Apply() only interpolates between the stored offsets, so
// the same progress gives the same pose.
class ShakeCore : public TweenCore {
 public:
  Access access{};
  Vec3 strength;
  ShakeOptions options;
  Vec3 start;
  std::vector<Vec3> points;  // offsets at the end of each shake; the last is zero

 protected:
  void Begin() override {
    start = access.Get();
    // Vibrato counts shakes per second: 10 over 0.5 s gives 5 points. The minimum of 2 leaves one
    // real offset before the closing zero.
    const int count = std::max(2, static_cast<int>(std::lround(options.vibrato * duration)));
    // Axes without strength are left out before normalising, otherwise they would take up part of
    // the direction's length and weaken the others.
    const Vec3 mask{strength.x != 0 ? 1.0f : 0.0f, strength.y != 0 ? 1.0f : 0.0f, strength.z != 0 ? 1.0f : 0.0f};
    const bool harmonic = options.mode == ShakeRandomness::Harmonic;
    // Randomness 90 gives a turn of 1, 180 gives 2, and harmonic mode halves both.
    const float turn = std::clamp(options.randomness, 0.0f, 180.0f) / 90.0f * (harmonic ? 0.5f : 1.0f);
    auto randomVec = [&] {
      return Vec3{Random::Range(-1.0f, 1.0f) * mask.x, Random::Range(-1.0f, 1.0f) * mask.y,
                  Random::Range(-1.0f, 1.0f) * mask.z};
    };
    Vec3 dir = randomVec().Normalized();
    // A random vector of zero length has no direction, so the shake falls back to the diagonal of
    // the active axes.
    if (dir.Length() == 0) dir = mask.Normalized();
    points.clear();
    for (int i = 0; i < count - 1; ++i) {
      if (i > 0) {
        // Each shake heads back against the last one, bent by a random vector. A turn of 0 gives a
        // pure back and forth, and if the two parts cancel out the plain reversal is used.
        Vec3 next = (dir * -1.0f + randomVec() * turn).Normalized();
        dir = next.Length() == 0 ? dir * -1.0f : next;
      }
      // With 5 points the offsets scale by 1, 0.8, 0.6 and 0.4 before the final zero.
      float fade = options.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(count) : 1.0f;
      // A turn of 1 picks a strength between 0.5 and 1, a turn of 2 between 0 and 1.
      float jitter = harmonic ? 1.0f : Random::Range(1.0f - std::min(1.0f, turn / 2), 1.0f);
      points.push_back(Vec3::Scale(dir, strength) * (fade * jitter));
    }
    points.push_back({});
  }
  void Apply(float e, int) override {
    float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(points.size());
    // With 5 points, e = 0.5 gives x = 2.5: halfway from points[1] to points[2]. The first stretch
    // starts from zero, and the min keeps e = 1 on the last point.
    int i = std::min(static_cast<int>(x), static_cast<int>(points.size()) - 1);
    float f = x - static_cast<float>(i);
    Vec3 a = i == 0 ? Vec3{} : points[i - 1];
    Vec3 v = e >= 1 ? Vec3{} : Vec3::Lerp(a, points[i], f);
    // Only the offset is rounded; a fractional start value stays as it is.
    if (options.snapping) v = snap(v);
    access.Set(start + v);
  }
};

// Moves in a straight line through world space and lays one parabola per jump on top of y.
class JumpCore : public TweenCore {
 public:
  Transform* t = nullptr;
  Vec3 to;
  float power = 1;
  int jumps = 1;
  bool snapping = false;
  Vec3 start;

 protected:
  void Begin() override { start = t->Position(); }
  void Apply(float e, int) override {
    Vec3 p = Vec3::Lerp(start, to, e);
    float n = e * static_cast<float>(jumps);
    float f = n - std::floor(n);
    // 4 * f * (1 - f) peaks at 1 halfway through a jump: power 2 with 2 jumps adds 2 at e = 0.25.
    // From e = 1 on there is no arc, even if the ease overshoots.
    if (e < 1) p.y += power * 4 * f * (1 - f);
    if (snapping) p = snap(p);
    t->SetPosition(p);
  }
};

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the bend.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

// Begin() samples the path into a polyline with running lengths, and Apply() looks positions up by
// distance, so uneven waypoint spacing does not change the speed.
class PathCore : public TweenCore {
 public:
  Transform* t = nullptr;
  std::vector<Vec3> waypoints;
  PathOptions options;
  std::vector<Vec3> line;      // sampled path
  std::vector<float> lengths;  // cumulative length at each sample

 protected:
  void Begin() override {
    std::vector<Vec3> pts;
    // The object's own position at the start is the first point of the path, and a closed path
    // returns to it.
    pts.push_back(options.local ? t->LocalPosition() : t->Position());
    pts.insert(pts.end(), waypoints.begin(), waypoints.end());
    if (options.closed) pts.push_back(pts.front());
    line.clear();
    if (options.type == PathType::Linear || pts.size() < 3) {
      line = pts;
    } else {
      const int res = std::max(1, options.resolution);
      const std::size_t n = pts.size();
      for (std::size_t i = 0; i + 1 < n; ++i) {
        // The end segments lack a neighbour. An open path repeats its end point; a closed one
        // wraps around, skipping the last entry because it equals the first.
        Vec3 p0 = i == 0 ? (options.closed ? pts[n - 2] : pts[0]) : pts[i - 1];
        Vec3 p3 = i + 2 < n ? pts[i + 2] : (options.closed ? pts[1] : pts[n - 1]);
        // Stops short of the segment's end, which is the next segment's first sample; the very
        // last point is added after the loop. Four points at resolution 10 give 31 samples.
        for (int k = 0; k < res; ++k)
          line.push_back(catmullRom(p0, pts[i], pts[i + 1], p3, static_cast<float>(k) / static_cast<float>(res)));
      }
      line.push_back(pts.back());
    }
    lengths.assign(line.size(), 0);
    for (std::size_t i = 1; i < line.size(); ++i) lengths[i] = lengths[i - 1] + Vec3::Distance(line[i - 1], line[i]);
  }

  void Apply(float e, int) override {
    if (line.empty()) return;
    float total = lengths.back();
    float d = std::clamp(e, 0.0f, 1.0f) * total;
    // Finds the first sample beyond d. With lengths 0, 3, 7 and e = 0.5, d is 3.5, so i = 2 and f
    // = 0.5 / 4 = 0.125. At e = 1 no sample lies beyond, and the clamp picks the last segment.
    std::size_t i = static_cast<std::size_t>(std::upper_bound(lengths.begin(), lengths.end(), d) - lengths.begin());
    i = std::clamp<std::size_t>(i, 1, line.size() - 1);
    if (line.size() == 1) i = 0;
    Vec3 p = line[i];
    Vec3 dir{};
    if (line.size() > 1) {
      float seg = lengths[i] - lengths[i - 1];
      // Repeated points make a segment of zero length; it takes its end point instead of dividing
      // by zero.
      float f = seg > 0 ? (d - lengths[i - 1]) / seg : 1.0f;
      p = Vec3::Lerp(line[i - 1], line[i], f);
      dir = line[i] - line[i - 1];
    }
    if (options.local) {
      t->SetLocalPosition(p);
    } else {
      t->SetPosition(p);
    }
    // Without a direction in the xy plane the object keeps its rotation. Direction (0, 1) gives 90
    // degrees plus the offset.
    if (options.orientToPath && (dir.x != 0 || dir.y != 0)) {
      float angle = std::atan2(dir.y, dir.x) * Rad2Deg + options.orientOffset;
      if (options.local) {
        t->SetLocalRotation(angle);
      } else {
        t->SetRotation(angle);
      }
    }
  }
};

template <typename Core>
Tween add(std::unique_ptr<Core> c, Transform& t, float duration) {
  c->duration = std::max(0.0f, duration);
  // The cores keep a raw Transform pointer, so the tween is tied to the scene object's key and
  // ends with it.
  c->targetKey = c->objectKey = t.Object().Key();
  return Tween(detail::AddTween(std::move(c)));
}

Tween punch(Transform& t, Prop prop, Vec3 amount, float duration, int vibrato, float elasticity) {
  auto c = std::make_unique<PunchCore>();
  c->access = {&t, prop};
  c->punch = amount;
  c->vibrato = vibrato;
  // 0 removes the swings against the punch, 1 keeps them at full size.
  c->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  return add(std::move(c), t, duration);
}

Tween shake(Transform& t, Prop prop, float duration, Vec3 strength, ShakeOptions options) {
  auto c = std::make_unique<ShakeCore>();
  c->access = {&t, prop};
  c->strength = strength;
  c->options = options;
  return add(std::move(c), t, duration);
}

// A single strength shakes all three axes, z included; the Vec3 overloads can leave an axis still.
Vec3 all(float s) { return {s, s, s}; }

}  // namespace

Tween Tweens::PunchPosition(Transform& t, Vec3 p, float d, int vibrato, float elasticity) {
  return punch(t, Prop::Position, p, d, vibrato, elasticity);
}
Tween Tweens::PunchScale(Transform& t, Vec3 p, float d, int vibrato, float elasticity) {
  return punch(t, Prop::Scale, p, d, vibrato, elasticity);
}
Tween Tweens::PunchRotation(Transform& t, Vec3 p, float d, int vibrato, float elasticity) {
  return punch(t, Prop::Rotation, p, d, vibrato, elasticity);
}
Tween Tweens::ShakePosition(Transform& t, float d, Vec3 s, ShakeOptions o) { return shake(t, Prop::Position, d, s, o); }
Tween Tweens::ShakePosition(Transform& t, float d, float s, ShakeOptions o) {
  return shake(t, Prop::Position, d, all(s), o);
}
Tween Tweens::ShakeRotation(Transform& t, float d, Vec3 s, ShakeOptions o) { return shake(t, Prop::Rotation, d, s, o); }
Tween Tweens::ShakeRotation(Transform& t, float d, float s, ShakeOptions o) {
  return shake(t, Prop::Rotation, d, all(s), o);
}
Tween Tweens::ShakeScale(Transform& t, float d, Vec3 s, ShakeOptions o) { return shake(t, Prop::Scale, d, s, o); }
Tween Tweens::ShakeScale(Transform& t, float d, float s, ShakeOptions o) { return shake(t, Prop::Scale, d, all(s), o); }

Tween Tweens::Jump(Transform& t, Vec3 to, float power, int jumps, float duration, bool snapping) {
  auto c = std::make_unique<JumpCore>();
  c->t = &t;
  c->to = to;
  c->power = power;
  // With zero jumps the arc would vanish and leave a plain slide.
  c->jumps = std::max(1, jumps);
  c->snapping = snapping;
  return add(std::move(c), t, duration);
}

// Points are absolute positions, in world space or local with options.local. Begin() adds the
// starting position itself, so callers leave it out.
Tween Tweens::Path(Transform& t, std::vector<Vec3> points, float duration, PathOptions options) {
  auto c = std::make_unique<PathCore>();
  c->t = &t;
  c->waypoints = std::move(points);
  c->options = options;
  return add(std::move(c), t, duration);
}

}  // namespace Engine
