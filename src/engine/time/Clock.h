#pragma once
#include <cstdint>

namespace Engine {

// Frame clock of the main loop. Game time follows the time scale; real (unscaled) time does not.
// In fixed-step mode every frame advances by exactly the step, whatever the wall clock says,
// which makes runs reproducible.
class Clock {
 public:
  static double Time();       // game seconds since start
  static float Delta();       // game seconds of the current frame (real delta × scale)
  static double RealTime();   // unscaled seconds since start
  static float RealDelta();   // unscaled seconds of the current frame
  static float Scale();
  static void SetScale(float scale);  // negative values are treated as 0
  static std::uint64_t FrameCount();

  static void SetFixedStep(double seconds);  // 0 switches fixed-step mode off
  static double FixedStep();
  static bool IsFixedStep();

  // Largest real delta one frame may report (a long stall must not teleport the game).
  static void SetMaxDelta(double seconds);

  // Called by the main loop once per frame; measuredSeconds is ignored in fixed-step mode.
  static void Advance(double measuredSeconds);
  static void Reset();
};

}  // namespace Engine
