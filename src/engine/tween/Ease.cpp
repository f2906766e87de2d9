/*
 * Maps progress from 0 to 1 onto an easing curve through one switch. Out curves mirror their In
 * form as 1 - f(1 - t), and InOut curves join two half-size copies at the middle. Bounce and
 * elastic share helpers, so their variants differ only in how t is flipped and scaled.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace Engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas with one steepness, each shifted to its own low point. For t = 0.5 the second
// applies: t becomes about -0.045, and 0.0156 + 0.75 gives 0.7656.
float outBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Elastic in, with amplitude a (≥ 1) and period p.
float inElastic(float t, float a, float p) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // This phase shift makes the sine term reach exactly 1 at the end of the curve. asin needs 1 / a
  // to be at most 1, hence the limit on a.
  float s = p / (2 * kPi) * std::asin(1 / a);
  t -= 1;
  return -(a * std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
}

}  // namespace

float EaseValue(Ease ease, float t, float overshoot, float period) {
  // The ends are exact for every curve, whatever the parameters or rounding.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // overshoot serves two families: the Back curves use it as it is, the elastic ones as an
  // amplitude raised to at least 1.
  const float s = overshoot;
  const float amp = overshoot < 1 ? 1 : overshoot;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: { float u = t - 1; return u * u * u + 1; }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 2 * t - 2;
      return u * u * u / 2 + 1;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: { float u = t - 1; return 1 - u * u * u * u; }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8 * t * t * t * t;
      float u = t - 1;
      return 1 - 8 * u * u * u * u;
    }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: { float u = t - 1; return 1 + u * u * u * u * u; }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16 * t * t * t * t * t;
      float u = 2 * t - 2;
      return u * u * u * u * u / 2 + 1;
    }
    case Ease::InExpo: return std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: { float u = t - 1; return std::sqrt(1 - u * u); }
    case Ease::InOutCirc:
      if (t < 0.5f) return (1 - std::sqrt(1 - 4 * t * t)) / 2;
      return (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1) / 2;
    case Ease::InElastic: return inElastic(t, amp, period > 0 ? period : 0.3f);
    case Ease::OutElastic: return 1 - inElastic(1 - t, amp, period > 0 ? period : 0.3f);
    case Ease::InOutElastic: {
      float p = period > 0 ? period : 0.45f;
      if (t < 0.5f) return inElastic(2 * t, amp, p) / 2;
      return 1 - inElastic(2 - 2 * t, amp, p) / 2;
    }
    // Dips below 0 before rising: with s = 1.7, t = 0.5 gives 0.25 * (1.35 - 1.7) = -0.0875.
    case Ease::InBack: return t * t * ((s + 1) * t - s);
    case Ease::OutBack: { float u = t - 1; return u * u * ((s + 1) * u + s) + 1; }
    case Ease::InOutBack: {
      float s2 = s * 1.525f;
      if (t < 0.5f) { float u = 2 * t; return u * u * ((s2 + 1) * u - s2) / 2; }
      float u = 2 * t - 2;
      return (u * u * ((s2 + 1) * u + s2) + 2) / 2;
    }
    case Ease::InBounce: return 1 - outBounce(1 - t);
    case Ease::OutBounce: return outBounce(t);
    // At t = 0.25 the first half gives (1 - outBounce(0.5)) / 2, about 0.117.
    case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value outside the listed curves, which then acts as linear.
  return t;
}

}  // namespace Engine
