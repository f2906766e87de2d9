#pragma once
#include <array>
#include <memory>
#include <vector>

#include "engine/core/IndexedList.h"
#include "engine/render/Renderer.h"

namespace Engine {

struct FloatRange {
  float min = 1;
  float max = 1;
  static void Describe(Fields<FloatRange>& f) { f("min", &FloatRange::min)("max", &FloatRange::max); }
};

// A start colour drawn between two colours.
struct ColorRange {
  Color a = Color::White();
  Color b = Color::White();
  static void Describe(Fields<ColorRange>& f) { f("a", &ColorRange::a)("b", &ColorRange::b); }
};

struct CurveKey {
  float time = 0;  // 0…1 of a particle's life
  float value = 1;
  static void Describe(Fields<CurveKey>& f) { f("time", &CurveKey::time)("value", &CurveKey::value); }
};

struct ColorKey {
  float time = 0;
  Color color = Color::White();
  static void Describe(Fields<ColorKey>& f) { f("time", &ColorKey::time)("color", &ColorKey::color); }
};

// Particles emitted at once, `cycles` times `interval` seconds apart, from `time` into a run.
struct ParticleBurst {
  float time = 0;
  int minCount = 10;
  int maxCount = 10;
  int cycles = 1;
  float interval = 0.1f;
  static void Describe(Fields<ParticleBurst>& f) {
    f("time", &ParticleBurst::time)("minCount", &ParticleBurst::minCount)("maxCount", &ParticleBurst::maxCount)(
        "cycles", &ParticleBurst::cycles)("interval", &ParticleBurst::interval);
  }
};

// Point: from the emitter; Circle: anywhere in a disc, flying outwards; Cone: from a line across
// the emitter's up direction, spread by the angle; Box: anywhere in boxSize.
enum class ParticleShape { Point, Circle, Cone, Box };
inline constexpr auto EnumEntries(ParticleShape*) {
  return std::array{std::pair{"Point", ParticleShape::Point}, std::pair{"Circle", ParticleShape::Circle},
                    std::pair{"Cone", ParticleShape::Cone}, std::pair{"Box", ParticleShape::Box}};
}

// Emits, moves and draws small sprites: bursts and a steady rate over a run of `duration`
// seconds (repeated when looping), each particle with a lifetime, start speed, size, colour and
// spin drawn from ranges, pulled by gravity, sized and tinted over its life. Drawn in its
// sorting layer like any renderer. Advanced each frame after the routines.
class ParticleSystem : public Renderer {
 public:
  float duration = 1;
  bool looping = false;
  bool playOnAwake = true;
  bool unscaledTime = false;
  bool worldSpace = true;  // particles stay where they were emitted when the emitter moves
  int maxParticles = 1000;
  FloatRange startLifetime{1, 1};
  FloatRange startSpeed{3, 3};
  FloatRange startSize{0.3f, 0.3f};
  FloatRange startRotation{0, 0};    // degrees
  FloatRange angularVelocity{0, 0};  // degrees per second
  ColorRange startColor;
  float gravityModifier = 0;  // times 9.81 units/s² downwards
  float drag = 0;             // share of the speed lost per second
  float rateOverTime = 0;     // particles per second
  std::vector<ParticleBurst> bursts;
  ParticleShape shape = ParticleShape::Circle;
  float radius = 0.1f;
  float angle = 180;  // spread either side of the emitter's up direction, degrees
  Vec2 boxSize{1, 1};
  std::vector<CurveKey> sizeOverLifetime;   // multiplies the start size; empty: 1
  std::vector<ColorKey> colorOverLifetime;  // multiplies the start colour; empty: white
  std::shared_ptr<Sprite> sprite;           // none: a soft round dot

  static void Describe(Fields<ParticleSystem>& f) {
    f.Inherit<Renderer>()("duration", &ParticleSystem::duration)("looping", &ParticleSystem::looping)(
        "playOnAwake", &ParticleSystem::playOnAwake)("unscaledTime", &ParticleSystem::unscaledTime)(
        "worldSpace", &ParticleSystem::worldSpace)("maxParticles", &ParticleSystem::maxParticles)(
        "startLifetime", &ParticleSystem::startLifetime)("startSpeed", &ParticleSystem::startSpeed)(
        "startSize", &ParticleSystem::startSize)("startRotation", &ParticleSystem::startRotation)(
        "angularVelocity", &ParticleSystem::angularVelocity)("startColor", &ParticleSystem::startColor)(
        "gravityModifier", &ParticleSystem::gravityModifier)("drag", &ParticleSystem::drag)(
        "rateOverTime", &ParticleSystem::rateOverTime)("bursts", &ParticleSystem::bursts)("shape", &ParticleSystem::shape)(
        "radius", &ParticleSystem::radius)("angle", &ParticleSystem::angle)("boxSize", &ParticleSystem::boxSize)(
        "sizeOverLifetime", &ParticleSystem::sizeOverLifetime)("colorOverLifetime", &ParticleSystem::colorOverLifetime)(
        "sprite", &ParticleSystem::sprite);
  }

  void Play();  // starts a run (resumes when paused)
  // Stops emitting; the particles in the air live out their lives unless clear is set.
  void Stop(bool clear = false);
  void Pause();
  void Clear();
  void Emit(int count);

  bool IsPlaying() const { return state_ == State::Playing; }
  bool IsPaused() const { return state_ == State::Paused; }
  bool IsStopped() const { return state_ == State::Stopped; }
  // Emitting, or particles still alive.
  bool IsAlive() const { return emitting_ || !particles_.empty(); }
  bool IsEmitting() const { return emitting_; }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  float Time() const { return time_; }  // seconds into the current run

  void Advance(float seconds);  // one simulation step (the particle system calls it per frame)
  RenderBounds Bounds() const override;
  void Draw(DrawContext& ctx) override;

  struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float rotation = 0;
    float spin = 0;
    Color color;
  };
  const std::vector<Particle>& Particles() const { return particles_; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  enum class State { Stopped, Playing, Paused };
  void emitOne();
  void runEmission(float from, float to);
  float sizeAt(float t) const;
  Color colorAt(float t) const;
  Affine2 toWorld() const;

  std::vector<Particle> particles_;
  State state_ = State::Stopped;
  bool emitting_ = false;
  float time_ = 0;
  float rateAccumulator_ = 0;
  ListSlot slot_;
  friend struct ParticleSystems;
};

}  // namespace Engine
