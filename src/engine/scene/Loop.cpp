/*
 * Runs one frame of the engine as a fixed sequence of phases over a single shared State. RunFrame
 * advances the clock first, because the fixed-step accumulator is fed from Clock::Delta, then
 * alternates between calls into World, Timers, Routines and Scenes and the registered systems of
 * each phase. Systems sit in one list sorted by order, and runPhase picks those of the phase at
 * hand.
 */
#include "engine/scene/Loop.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/World.h"
#include "engine/events/Jobs.h"
#include "engine/events/MainThreadQueue.h"
#include "engine/log/Guarded.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "engine/time/Timers.h"

namespace Engine {
namespace {

struct System {
  Loop::SystemId id;
  LoopPhase phase;
  std::string name;
  std::function<void()> fn;
  int order;
};

struct State {
  std::vector<System> systems;
  std::vector<std::function<void()>> resetHooks;
  Loop::SystemId next = 1;
  double fixedStep = 1.0 / 50.0;
  double fixedAccumulator = 0;
  bool quit = false;
  int drawEvery = 1, sinceDrawn = 0;
};
State& st() {
  static State s;
  return s;
}

// Since the loop walks a copy, a system removed during the phase still gets its call this time,
// and one added during it waits for the next run of its phase.
void runPhase(LoopPhase phase) {
  // Copy: a system may add or remove systems.
  auto systems = st().systems;
  for (auto& s : systems) {
    if (s.phase != phase) continue;
    Guarded([&s] { return "SCENE: system " + s.name; }, s.fn);
  }
}

}  // namespace

Loop::SystemId Loop::AddSystem(LoopPhase phase, std::string name, std::function<void()> fn, int order) {
  State& s = st();
  SystemId id = s.next++;
  s.systems.push_back(System{id, phase, std::move(name), std::move(fn), order});
  // The sort is stable, so systems of equal order run in the sequence they were added.
  std::stable_sort(s.systems.begin(), s.systems.end(), [](const System& a, const System& b) { return a.order < b.order; });
  return id;
}

void Loop::RemoveSystem(SystemId id) {
  std::erase_if(st().systems, [id](const System& s) { return s.id == id; });
}

// The lower bound keeps the step above zero; with a step of 0 the accumulator would never shrink
// and each frame would run the full eight steps.
void Loop::SetFixedPhysicsStep(double seconds) { st().fixedStep = std::max(1e-4, seconds); }
double Loop::FixedPhysicsStep() { return st().fixedStep; }
void Loop::RestartFixedStep() { st().fixedAccumulator = 0; }

void Loop::RunFrame(double measuredSeconds) {
  State& s = st();
  Clock::Advance(measuredSeconds);
  MainThreadQueue::RunPending();
  runPhase(LoopPhase::Input);

  s.fixedAccumulator += Clock::Delta();
  int steps = 0;
  // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 carries over to the next
  // frame. The 1e-9 lets a sum that rounding left just short of a step still count.
  while (s.fixedAccumulator + 1e-9 >= s.fixedStep && steps < 8) {
    s.fixedAccumulator -= s.fixedStep;
    runPhase(LoopPhase::FixedStep);
    ++steps;
  }
  if (steps == 8) s.fixedAccumulator = 0;  // far behind: drop the backlog rather than spiral

  World::RunStarts();
  World::RunFrame();
  Timers::Update();
  Routines::RunFrameStep();
  runPhase(LoopPhase::AfterFrame);
  World::RunLateFrame();
  // With drawEvery 3 the counter goes 1, 2, 3 and the third frame draws.
  if (s.drawEvery <= 1 || ++s.sinceDrawn >= s.drawEvery) {
    s.sinceDrawn = 0;
    runPhase(LoopPhase::Render);
  }
  Routines::RunEndOfFrameStep();
  World::FlushDestroyed();
  Scenes::ProcessEndOfFrame();
  // Flushes again so that objects destroyed during the scene step are gone before the EndOfFrame
  // systems run.
  World::FlushDestroyed();
  runPhase(LoopPhase::EndOfFrame);
}

void Loop::SetDrawEvery(int frames) { st().drawEvery = std::max(1, frames); }
void Loop::RequestQuit() { st().quit = true; }
bool Loop::QuitRequested() { return st().quit; }

void Loop::ResetState() {
  Jobs::Reset();  // background work ends before the state it reports to goes
  World::Reset();
  Routines::Reset();
  Timers::Reset();
  Scenes::Reset();
  MainThreadQueue::Clear();
  Clock::Reset();
  st().fixedAccumulator = 0;
  st().quit = false;
  st().drawEvery = 1;
  // Hooks run last, when the core state is already cleared.
  for (auto& hook : st().resetHooks) hook();
}

void Loop::AddResetHook(std::function<void()> fn) { st().resetHooks.push_back(std::move(fn)); }

}  // namespace Engine
