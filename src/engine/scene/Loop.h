#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Engine {

// The frame loop. One frame, in order:
//   1. clock advance                 6. delayed calls
//   2. Input systems (events, input) 7. routines (frames, seconds, conditions)
//   3. FixedStep systems, 0…n times  8. AfterFrame systems (tweens, animation, particles)
//   4. OnStart of new components     9. OnLateFrame
//   5. OnFrame                      10. Render systems
//  11. end-of-frame routines, 12. deferred destruction, 13. scene switch, 14. EndOfFrame systems
// Engine modules hook their work in as systems of a phase.
enum class LoopPhase { Input, FixedStep, AfterFrame, Render, EndOfFrame };

class Loop {
 public:
  using SystemId = std::uint64_t;
  static SystemId AddSystem(LoopPhase phase, std::string name, std::function<void()> fn, int order = 0);
  static void RemoveSystem(SystemId id);

  static void RunFrame(double measuredSeconds);
  static void SetFixedPhysicsStep(double seconds);  // interval of FixedStep systems (default 1/50 s)
  static double FixedPhysicsStep();
  // Drops the part of a physics step left over from before, so the next step comes a whole step
  // of game time from now. A scene that becomes active starts so: the same presses then give the
  // same run however long the scene before it lasted.
  static void RestartFixedStep();

  // Runs nobody watches (the random player) draw only every n-th frame; the logic runs every frame.
  static void SetDrawEvery(int frames);
  static void RequestQuit();
  static bool QuitRequested();

  // Waits for background jobs (their completions are dropped), clears every frame-loop state:
  // objects, routines, delayed calls, scene, clock, then runs the reset hooks of the modules
  // (tweens, physics, ...). Systems and hooks stay.
  static void ResetState();
  static void AddResetHook(std::function<void()> fn);
};

}  // namespace Engine
