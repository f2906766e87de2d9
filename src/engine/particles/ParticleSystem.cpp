/*
 * Emits, moves and draws 2D particles. The first enabled system hooks an update into the
 * AfterFrame phase, which calls Advance on the enabled systems. Advance emits for the time passed,
 * then ages and moves the particles, and Draw turns them into quads. Particles are stored in world
 * space or in the emitter's own, as worldSpace says, so emitOne, Bounds and Draw must agree on it.
 * time_ runs through one duration and drives both the bursts and the steady rate.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/random/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Loop.h"
#include "engine/time/Clock.h"

namespace Engine {

KIV_COMPONENT(ParticleSystem);

namespace {

constexpr float kGravity = 9.81f;

// Accepts the bounds in either order; a fixed value takes no random number.
float draw(const FloatRange& r) { return r.min == r.max ? r.min : Random::Range(std::min(r.min, r.max), std::max(r.min, r.max)); }

// A soft round dot for systems without a sprite.
const std::shared_ptr<Sprite>& dot() {
  static std::shared_ptr<Sprite> s = [] {
    constexpr int n = 32;
    Image img;
    img.width = img.height = n;
    img.pixels.resize(n * n);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        float d = std::sqrt(dx * dx + dy * dy);
        // Solid out to 0.6 of the radius, then fading to 0 at the rim: d of 0.8 gives about half
        // alpha. The colour stays white, so the particle's own colour tints it.
        float a = Clamp01((1 - d) * 2.5f);
        auto alpha = static_cast<std::uint32_t>(std::lround(a * 255));
        img.pixels[static_cast<std::size_t>(y * n + x)] = 0x00ffffffu | (alpha << 24);
      }
    }
    return Sprite::Create(Texture::FromImage(img), {0, 0, n, n}, {0.5f, 0.5f}, n, "particle-dot");
  }();
  return s;
}

}  // namespace

struct ParticleSystems {
  IndexedList<ParticleSystem, &ParticleSystem::slot_> list;
  bool hooked = false;
  static ParticleSystems& Get() {
    static ParticleSystems s;
    return s;
  }
  void add(ParticleSystem* p) {
    if (!hooked) {
      hooked = true;
      Loop::AddSystem(LoopPhase::AfterFrame, "Particles", [] { Get().update(); }, 20);
    }
    list.Add(p);
  }
  void remove(ParticleSystem* p) { list.Remove(p); }
  void update() {
    for (std::size_t i = 0; i < list.size(); ++i) {
      ParticleSystem* p = list[i];
      p->Advance(p->unscaledTime ? Clock::RealDelta() : Clock::Delta());
    }
  }
};

void ParticleSystem::OnEnabled() {
  Renderer::OnEnabled();
  ParticleSystems::Get().add(this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisabled() {
  Renderer::OnDisabled();
  ParticleSystems::Get().remove(this);
}

// Resumes a paused system where it was. A system that has finished emitting but still has living
// particles starts over, as emitting_ is already false.
void ParticleSystem::Play() {
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  if (state_ == State::Playing && emitting_) return;
  state_ = State::Playing;
  emitting_ = true;
  time_ = 0;
  rateAccumulator_ = 0;
  runEmission(-1, 0);  // bursts at the very start
}

// Without clear, living particles keep moving and ageing, because Advance then skips only its
// emission part.
void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  state_ = State::Stopped;
  if (clear) particles_.clear();
}

void ParticleSystem::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) emitOne();
}

Affine2 ParticleSystem::toWorld() const { return transform().LocalToWorld(); }

void ParticleSystem::emitOne() {
  // At the cap new particles are dropped; old ones are not replaced.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  // In the emitter's own space: up is +y.
  float spread = std::clamp(angle, 0.0f, 180.0f);
  // 90 degrees is up, so an angle of 30 gives directions from 60 to 120.
  float dirAngle = 90 + Random::Range(-spread, spread);
  Vec2 pos{};
  switch (shape) {
    case ParticleShape::Point: break;
    case ParticleShape::Circle: {
      float a = Random::Range(0.0f, 360.0f) * Deg2Rad;
      // The square root spreads points evenly over the area: a quarter of them falls within half
      // the radius, which is a quarter of the disc.
      float r = radius * std::sqrt(Random::Value());
      pos = {std::cos(a) * r, std::sin(a) * r};
      if (r > 1e-5f && spread >= 180) dirAngle = a * Rad2Deg;  // outwards from the centre
      break;
    }
    case ParticleShape::Cone: pos = {Random::Range(-radius, radius), 0}; break;
    case ParticleShape::Box:
      pos = {Random::Range(-boxSize.x / 2, boxSize.x / 2), Random::Range(-boxSize.y / 2, boxSize.y / 2)};
      break;
  }
  Vec2 dir{std::cos(dirAngle * Deg2Rad), std::sin(dirAngle * Deg2Rad)};
  Vec2 vel = dir * draw(startSpeed);
  if (worldSpace) {
    Affine2 m = toWorld();
    pos = m.Apply(pos);
    // Direction turns with the emitter but does not stretch with its scale.
    Vec2 d = m.ApplyVector(vel);
    // Restores the drawn speed: 5 under a scale of 3 comes out with length 15 and is multiplied by
    // 5/15. The test avoids dividing by zero when the scale flattens the vector.
    float len = d.Length();
    vel = len > 1e-6f ? d * (vel.Length() / len) : Vec2{};
  }
  p.position = pos;
  p.velocity = vel;
  // Kept above zero because Draw divides by it.
  p.lifetime = std::max(1e-3f, draw(startLifetime));
  p.size = draw(startSize);
  p.rotation = draw(startRotation);
  p.spin = draw(angularVelocity);
  p.color = Color::Lerp(startColor.a, startColor.b, Random::Value());
  particles_.push_back(p);
}

// from is excluded and to included, so consecutive steps fire a burst once; a from of -1 also
// catches bursts at time 0. A burst at 1 with 3 cycles and interval 0.5 falls at 1, 1.5 and 2.
void ParticleSystem::runEmission(float from, float to) {
  for (const auto& b : bursts) {
    for (int c = 0; c < std::max(1, b.cycles); ++c) {
      float t = b.time + static_cast<float>(c) * b.interval;
      if (t > from && t <= to) Emit(Random::Range(std::min(b.minCount, b.maxCount), std::max(b.minCount, b.maxCount) + 1));
    }
  }
}

void ParticleSystem::Advance(float dt) {
  if (state_ == State::Paused || dt < 0) return;
  if (emitting_ && state_ == State::Playing && dt > 0) {
    float from = time_;
    float to = time_ + dt;
    float until = std::min(to, duration);
    runEmission(from, until);
    rateAccumulator_ += rateOverTime * (until - from);
    // The fraction is carried over: 10 per second in steps of 0.125 s adds 1.25 each, so four
    // steps emit 1, 1, 1 and 2.
    int n = static_cast<int>(rateAccumulator_);
    rateAccumulator_ -= static_cast<float>(n);
    Emit(n);
    time_ = to;
    if (time_ >= duration) {
      if (looping && duration > 0) {
        // With duration 5, a time of 5.02 wraps to 0.02, and bursts of the new round up to there
        // fire now.
        time_ = std::fmod(time_, duration);
        runEmission(-1, time_);
      } else {
        emitting_ = false;
        time_ = duration;
      }
    }
  }
  if (dt > 0) {
    const Vec2 g{0, -kGravity * gravityModifier};
    // Clamped at 0 so strong drag over a long step stops a particle and does not reverse it.
    const float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
    for (std::size_t i = 0; i < particles_.size();) {
      Particle& p = particles_[i];
      p.age += dt;
      if (p.age >= p.lifetime) {
        // The last particle fills the gap, so i stays put to examine it next.
        p = particles_.back();
        particles_.pop_back();
        continue;
      }
      p.velocity = (p.velocity + g * dt) * keep;
      p.position += p.velocity * dt;
      p.rotation += p.spin * dt;
      ++i;
    }
  }
  if (!emitting_ && particles_.empty() && state_ == State::Playing) state_ = State::Stopped;
}

// Expects keys sorted by time. Values are linear between neighbours and constant outside: keys (0,
// 1) and (1, 0) give 0.75 at t 0.25.
float ParticleSystem::sizeAt(float t) const {
  const auto& k = sizeOverLifetime;
  if (k.empty()) return 1;
  if (t <= k.front().time) return k.front().value;
  for (std::size_t i = 1; i < k.size(); ++i) {
    if (t <= k[i].time) {
      float span = k[i].time - k[i - 1].time;
      float f = span > 0 ? (t - k[i - 1].time) / span : 1;
      return Lerp(k[i - 1].value, k[i].value, f);
    }
  }
  return k.back().value;
}

Color ParticleSystem::colorAt(float t) const {
  const auto& k = colorOverLifetime;
  if (k.empty()) return Color::White();
  if (t <= k.front().time) return k.front().color;
  for (std::size_t i = 1; i < k.size(); ++i) {
    if (t <= k[i].time) {
      float span = k[i].time - k[i - 1].time;
      float f = span > 0 ? (t - k[i - 1].time) / span : 1;
      return Color::Lerp(k[i - 1].color, k[i].color, f);
    }
  }
  return k.back().color;
}

RenderBounds ParticleSystem::Bounds() const {
  if (particles_.empty()) return Renderer::Bounds();
  Affine2 m = worldSpace ? Affine2{} : toWorld();
  // Starts inverted so the first particle sets both corners.
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (const auto& p : particles_) {
    Vec2 c = m.Apply(p.position);
    float h = p.size / 2;
    lo = {std::min(lo.x, c.x - h), std::min(lo.y, c.y - h)};
    hi = {std::max(hi.x, c.x + h), std::max(hi.y, c.y + h)};
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void ParticleSystem::Draw(DrawContext& ctx) {
  if (particles_.empty()) return;
  Sprite& s = sprite && sprite->texture ? *sprite : *dot();
  if (!s.texture) return;
  Vec2 sz = s.Size();
  float longest = std::max(sz.x, sz.y);
  // The longer side spans the particle's size: a 2 by 1 sprite gives halves of 0.5 and 0.25.
  Vec2 half = longest > 0 ? sz * (0.5f / longest) : Vec2{0.5f, 0.5f};
  const Rect uv = s.UV();
  const Material* material = GetMaterial().get();
  const Affine2 m = worldSpace ? Affine2{} : toWorld();
  for (const auto& p : particles_) {
    float t = p.age / p.lifetime;
    float size = p.size * sizeAt(t);
    if (size <= 0) continue;
    Color c = p.color * colorAt(t);
    if (c.a <= 0) continue;
    float rad = p.rotation * Deg2Rad;
    float cs = std::cos(rad) * size, sn = std::sin(rad) * size;
    // cs and sn already include the size, so ax and ay are the rotated half axes, at right angles
    // to each other.
    Vec2 ax{cs * half.x, sn * half.x};
    Vec2 ay{-sn * half.y, cs * half.y};
    Vec2 o = m.Apply(p.position);
    Vec2 corners[4] = {o - ax - ay, o + ax - ay, o + ax + ay, o - ax + ay};
    ctx.SpriteQuad(s, corners, uv, c, material);
  }
}

}  // namespace Engine
