/*
 * Drives particle systems through simulated frames and checks their counts, states and positions.
 * Most tests stop a fresh system with its particles cleared, set it up, call Play and then let the
 * harness advance time in steps of 0.1 s, so ten frames make one second. The last test builds its
 * system from a JSON template instead and looks at the burst before a frame has run.
 */
#include <gtest/gtest.h>

#include "PlayHarness.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/random/Random.h"
#include "engine/scene/ObjectTemplate.h"

using namespace Engine;

namespace {

Testing::PlayHarness::Options tenth() {
  Testing::PlayHarness::Options o;
  o.step = 0.1;
  return o;
}

ParticleSystem* burst(int count, float lifetime) {
  auto* ps = World::Create("fx")->Add<ParticleSystem>();
  ps->Stop(true);
  // Equal minimum and maximum counts make the burst size exact, so the tests can compare it with a
  // fixed number.
  ps->bursts = {ParticleBurst{0, count, count, 1, 0}};
  ps->startLifetime = {lifetime, lifetime};
  ps->duration = 0.5f;
  return ps;
}

TEST(ParticleSystem, BurstLivesOutItsLifeThenStops) {
  Testing::PlayHarness h(tenth());
  auto* ps = burst(20, 1);
  EXPECT_TRUE(ps->IsStopped());
  EXPECT_FALSE(ps->IsAlive());
  ps->Play();
  EXPECT_EQ(ps->ParticleCount(), 20);
  struct Row {
    int frame;
    bool alive, emitting, stopped;
    int count;
  };
  // With a duration of 0.5 s and a lifetime of 1 s, emission is over at frame 5, the particles are
  // still there at frame 9, and at frame 10 they are gone and the system counts as stopped.
  const Row rows[] = {{5, true, false, false, 20}, {9, true, false, false, 20}, {10, false, false, true, 0}};
  int frame = 0;
  for (const auto& r : rows) {
    // Rows hold absolute frame numbers, so only the difference is run: 5, then 4, then 1.
    h.RunFrames(r.frame - frame);
    frame = r.frame;
    EXPECT_EQ(ps->IsAlive(), r.alive) << r.frame;
    EXPECT_EQ(ps->IsEmitting(), r.emitting) << r.frame;
    EXPECT_EQ(ps->IsStopped(), r.stopped) << r.frame;
    EXPECT_EQ(ps->ParticleCount(), r.count) << r.frame;
  }
}

TEST(ParticleSystem, RateGravityLoopingPauseAndStop) {
  Testing::PlayHarness h(tenth());
  auto* ps = World::Create("rain")->Add<ParticleSystem>();
  ps->Stop(true);
  ps->rateOverTime = 10;
  ps->looping = true;
  ps->duration = 0.3f;
  // The test runs 18 frames, or 1.8 s, so with a life of 5 s no particle expires and the count
  // depends on emission alone.
  ps->startLifetime = {5, 5};
  ps->startSpeed = {0, 0};
  ps->gravityModifier = 1;
  ps->shape = ParticleShape::Point;
  ps->Play();
  h.RunFrames(10);  // 1 s of emission at 10 per second
  EXPECT_EQ(ps->ParticleCount(), 10);
  EXPECT_TRUE(ps->IsPlaying());
  float y = ps->Particles().front().position.y;
  EXPECT_LT(y, -0.4f);  // the oldest fell for about 1 s
  ps->Pause();
  h.RunFrames(5);
  EXPECT_EQ(ps->ParticleCount(), 10);
  EXPECT_FLOAT_EQ(ps->Particles().front().position.y, y);
  ps->Play();
  ps->Stop();
  EXPECT_TRUE(ps->IsStopped());
  EXPECT_TRUE(ps->IsAlive());  // stopped emitting, particles still in the air
  h.RunFrames(3);
  EXPECT_EQ(ps->ParticleCount(), 10);
}

TEST(ParticleSystem, MaxParticlesAndSizeOverLifetime) {
  Testing::PlayHarness h(tenth());
  Random::Seed(3);
  auto* ps = burst(50, 2);
  ps->maxParticles = 30;
  ps->sizeOverLifetime = {{0, 1}, {1, 0}};
  ps->startColor = {Color(1, 0, 0, 1), Color(0, 0, 1, 1)};
  ps->Play();
  EXPECT_EQ(ps->ParticleCount(), 30);
  for (const auto& p : ps->Particles()) {
    // A mix of red and blue has no green, and its red and blue shares add up to 1, whatever random
    // point between them was picked.
    EXPECT_FLOAT_EQ(p.color.g, 0);
    EXPECT_NEAR(p.color.r + p.color.b, 1, 1e-5);
  }
  RenderBounds b = ps->Bounds();
  EXPECT_LE(b.extents.x, 0.3f);
}

}  // namespace

TEST(ParticleSystem, SpawnedAtAPositionItsFirstBurstStartsThere) {
  Testing::PlayHarness h;
  auto tmpl = ObjectTemplate::FromText("Burst", R"({"name": "Burst", "components": [
      {"type": "ParticleSystem", "startSpeed": {"min": 0, "max": 0}, "radius": 0,
       "bursts": [{"time": 0, "minCount": 5, "maxCount": 5}]}]})");
  SceneObject* o = Spawn(*tmpl, Vec3{3, -2, 0});
  ASSERT_NE(o, nullptr);
  const auto& particles = o->Get<ParticleSystem>()->Particles();
  ASSERT_EQ(particles.size(), 5u);
  for (const auto& p : particles) {
    EXPECT_NEAR(p.position.x, 3, 1e-4);
    EXPECT_NEAR(p.position.y, -2, 1e-4);
  }
}
