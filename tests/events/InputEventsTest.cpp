/*
 * Checks key events, physics contacts, finished particle runs and a message sent by name, each
 * inside its own PlayHarness. The tests share one pattern: build objects, subscribe a callback
 * that writes to a local, advance simulated frames or seconds, then compare what was recorded. The
 * order of subscribing, acting and running therefore decides the result. Only the last test gets
 * its event without running a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayHarness.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Loop.h"
#include "events/ArbitraryEvent.h"
#include "events/ColliderEventSystem.h"
#include "events/KeyboardEventSystem.h"
#include "events/ParticleSystemEvent.h"
#include "engine/tween/Messages.h"
#include "engine/time/Clock.h"
#include "engine/input/Input.h"

using namespace Engine;
using namespace KivUtils::Events;

namespace {

TEST(KeyboardEventSystem, KeysMapsAndStates) {
  Testing::PlayHarness play;
  auto* keys = KeyboardEventSystem::getInstance();
  EXPECT_EQ(World::Find("KEYBOARD_EVENT_SYSTEM"), &keys->Object());
  std::vector<std::string> events;
  keys->KeyBoardEvent.Subscribe([&](KeyboardEventType t, Key k) { events.push_back(EnumName(k) + ":" + EnumName(t)); });
  keys->addKey(Key::UpArrow);
  EXPECT_THROW(keys->addKey(Key::UpArrow), std::invalid_argument);
  keys->addMap(Key::W, Key::UpArrow);
  // LeftArrow was never added as a key, so this mapping is refused with a warning. The target of a
  // map must be monitored and its source must not be, which is why UpArrow is refused as a source
  // below.
  keys->addMap(Key::A, Key::LeftArrow);
  EXPECT_TRUE(play.Log().Has(LogLevel::Warning, "Mapping unsuccessfull, mapped key is not monitored"));
  keys->addMap(Key::UpArrow, Key::UpArrow);
  EXPECT_TRUE(play.Log().Has(LogLevel::Warning, "Mapping unsuccessfull, original key is akready monitored."));
  // The argument is the mapped key, UpArrow, not the source W. The pair is set up again at once
  // because the key presses below depend on it.
  keys->removeMap(Key::UpArrow);
  keys->addMap(Key::W, Key::UpArrow);

  Input::InjectKey(Key::W, true);
  play.RunFrames(1);
  EXPECT_TRUE(keys->isPressed(Key::W));
  EXPECT_TRUE(keys->isPressed(Key::UpArrow));
  play.RunFrames(1);
  Input::InjectKey(Key::W, false);
  play.RunFrames(1);
  EXPECT_FALSE(keys->isPressed(Key::W));
  // Three frames (pressed, held, released) give four events, so one frame reports two. They name
  // UpArrow, the mapped key, although W was injected.
  EXPECT_EQ(events, (std::vector<std::string>{"UpArrow:DOWN", "UpArrow:PRESSED", "UpArrow:PRESSED", "UpArrow:UP"}));
  EXPECT_FALSE(keys->isPressed(Key::Space));
  EXPECT_TRUE(play.Log().Has(LogLevel::Warning,
                             "You are trying to check that status of:Space but this key is not being monitored!"));
  KeyboardEventSystem::reset();
  EXPECT_NE(KeyboardEventSystem::getInstance(), keys);
}

TEST(ColliderEventSystem, TriggerAndCollisionEvents) {
  Testing::PlayHarness play;
  Loop::SetFixedPhysicsStep(1.0 / 60.0);
  auto* basket = World::Create("basket");
  basket->Add<BoxCollider>()->size = {4, 1};
  auto* events = basket->Add<ColliderEventSystem>();
  auto* gate = World::Create("gate");
  gate->transform.SetPosition({0, 2});
  auto* trigger = gate->Add<BoxCollider>();
  trigger->size = {4, 0.5f};
  trigger->isTrigger = true;
  auto* gateEvents = gate->Add<ColliderEventSystem>();
  auto* egg = World::Create("egg");
  egg->transform.SetPosition({0, 3});
  egg->Add<CircleCollider>()->radius = 0.2f;
  egg->Add<RigidBody>();
  std::vector<std::string> log;
  // The returned callback keeps the log by reference and the label as a bare pointer, so the
  // labels have to be string literals or live as long.
  auto note = [&](const char* what) {
    return [&log, what](ColliderEventSystem* self, Collider* other) { log.push_back(self->Name() + " " + what + " " + other->Name()); };
  };
  events->ColliderEntered.Subscribe(note("collider-entered"));
  events->ColliderExited.Subscribe(note("collider-exited"));
  gateEvents->TriggerEntered.Subscribe(note("trigger-entered"));
  gateEvents->TriggerExited.Subscribe(note("trigger-exited"));
  play.RunSeconds(2);
  // By now the egg has fallen through the gate, which spans y 1.75 to 2.25, and met the basket,
  // whose top is at 0.5. Moving it away ends that contact and gives the fourth entry.
  egg->transform.SetPosition({10, 10});
  play.RunFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"gate trigger-entered egg", "gate trigger-exited egg",
                                           "basket collider-entered egg", "basket collider-exited egg"}));
}

ParticleSystem* effect(bool playOnAwake, float duration, float lifetime) {
  // Created dormant so that playOnAwake and the timing fields are set before Awaken makes the
  // object live.
  auto* o = World::CreateDormant("effect");
  auto* ps = o->Add<ParticleSystem>();
  ps->playOnAwake = playOnAwake;
  ps->duration = duration;
  ps->looping = false;
  ps->rateOverTime = 20;
  ps->startLifetime = {lifetime, lifetime};
  o->Add<ParticleSystemEvent>();
  World::Awaken(o);
  return ps;
}

TEST(ParticleSystemEvent, DoneOncePerRunAndNotBeforeAFirstPlay) {
  Testing::PlayHarness play;
  auto* ps = effect(false, 1, 0.5f);
  auto* ev = ps->Get<ParticleSystemEvent>();
  int done = 0;
  ev->ParticleSystemDone.Subscribe([&](ParticleSystemEvent*) { ++done; });
  play.RunSeconds(1);
  EXPECT_EQ(done, 0);  // never played
  ps->Play();
  // Emission lasts 1 s and the last particles live 0.5 s more, so the run ends near 1.5 s. The
  // checks at 1.4 s and 1.6 s bracket that moment.
  play.RunSeconds(1.4);
  EXPECT_EQ(done, 0);
  play.RunSeconds(0.2);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(ps->IsStopped());
  play.RunSeconds(1);
  EXPECT_EQ(done, 1);
  ps->Play();  // re-armed by the new run
  play.RunSeconds(2);
  EXPECT_EQ(done, 2);
}

TEST(ParticleSystemEvent, MaxLifeTimeCutsALongRun) {
  Testing::PlayHarness play;
  auto* ps = effect(true, 5, 1);
  auto* ev = ps->Get<ParticleSystemEvent>();
  // Left alone, this run would take about 5 + 1 = 6 s; the limit has to end it at 2 s.
  ev->maxLifeTime = 2;
  double doneAt = -1;
  ev->ParticleSystemDone.Subscribe([&](ParticleSystemEvent*) { doneAt = Clock::Time(); });
  play.RunSeconds(3);
  EXPECT_NEAR(doneAt, 2, 0.05);
  EXPECT_TRUE(ps->IsStopped());
  EXPECT_FALSE(ps->IsEmitting());
}

TEST(ArbitraryEvent, DispatchRaisesDoneWithItsObject) {
  Testing::PlayHarness play;
  auto* o = World::Create("thing");
  auto* ev = o->Add<ArbitraryEvent>();
  SceneObject* got = nullptr;
  ev->Done.Subscribe([&](SceneObject* s) { got = s; });
  Messages::Send(*o, "dispatchEvent");
  EXPECT_EQ(got, o);
}

}  // namespace
