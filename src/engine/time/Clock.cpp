/*
 * Keeps one process-wide State that Advance moves forward once per call and the getters read
 * unchanged in between. Real time is settled first, and game time is derived from it through the
 * scale.
 */
#include "engine/time/Clock.h"

#include <algorithm>

namespace Engine {
namespace {
struct State {
  double time = 0, realTime = 0;
  float delta = 0, realDelta = 0, scale = 1;
  std::uint64_t frames = 0;
  double fixedStep = 0;
  double maxDelta = 0.25;
};
State& s() {
  static State st;
  return st;
}
}  // namespace

double Clock::Time() { return s().time; }
float Clock::Delta() { return s().delta; }
double Clock::RealTime() { return s().realTime; }
float Clock::RealDelta() { return s().realDelta; }
float Clock::Scale() { return s().scale; }
void Clock::SetScale(float scale) { s().scale = std::max(0.0f, scale); }
std::uint64_t Clock::FrameCount() { return s().frames; }
void Clock::SetFixedStep(double seconds) { s().fixedStep = std::max(0.0, seconds); }
double Clock::FixedStep() { return s().fixedStep; }
bool Clock::IsFixedStep() { return s().fixedStep > 0; }
void Clock::SetMaxDelta(double seconds) { s().maxDelta = std::max(0.001, seconds); }

void Clock::Advance(double measuredSeconds) {
  State& st = s();
  // Only measured time is clamped. With the default limit, a stall of 0.4 s counts as 0.25 s, and
  // at scale 0.5 game time moves 0.125 s.
  double real = st.fixedStep > 0 ? st.fixedStep : std::clamp(measuredSeconds, 0.0, st.maxDelta);
  st.realDelta = static_cast<float>(real);
  st.realTime += real;
  double game = real * st.scale;
  st.delta = static_cast<float>(game);
  st.time += game;
  ++st.frames;
}

// Fixed-step mode survives a reset; the scale and the delta limit return to their defaults.
void Clock::Reset() {
  double step = s().fixedStep;
  s() = State{};
  s().fixedStep = step;
}

}  // namespace Engine
