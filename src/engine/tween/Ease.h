/*
 * Names the easing curves as enum values, declares the function that evaluates one at a given
 * progress, and pairs each enumerator with its text name for going between the two.
 */
#pragma once
#include <array>
#include <utility>

namespace Engine {

// Easing curves: map linear progress 0…1 to eased progress (0 → 0 and 1 → 1; back and elastic
// curves overshoot in between).
enum class Ease {
  // Linear comes first and so has value 0: a value-initialised Ease is Linear.
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

// Elastic curves receive this default too, so an elastic ease called without further arguments
// gets amplitude 1.70158 rather than 1.
inline constexpr float kBackOvershoot = 1.70158f;

// overshoot: back curves' overshoot, elastic curves' amplitude (values below 1 read as 1).
// period: elastic period (0 picks the curve's usual one).
float EaseValue(Ease ease, float t, float overshoot = kBackOvershoot, float period = 0);

// The parameter is never read; its type alone picks this overload among the enums that have one,
// so a null Ease* is enough to call it.
inline constexpr auto EnumEntries(Ease*) {
  // An enumerator added above needs a pair here as well: the array deduces its length, so a
  // missing name still compiles.
  return std::array{
      std::pair{"Linear", Ease::Linear},         std::pair{"InSine", Ease::InSine},
      std::pair{"OutSine", Ease::OutSine},       std::pair{"InOutSine", Ease::InOutSine},
      std::pair{"InQuad", Ease::InQuad},         std::pair{"OutQuad", Ease::OutQuad},
      std::pair{"InOutQuad", Ease::InOutQuad},   std::pair{"InCubic", Ease::InCubic},
      std::pair{"OutCubic", Ease::OutCubic},     std::pair{"InOutCubic", Ease::InOutCubic},
      std::pair{"InQuart", Ease::InQuart},       std::pair{"OutQuart", Ease::OutQuart},
      std::pair{"InOutQuart", Ease::InOutQuart}, std::pair{"InQuint", Ease::InQuint},
      std::pair{"OutQuint", Ease::OutQuint},     std::pair{"InOutQuint", Ease::InOutQuint},
      std::pair{"InExpo", Ease::InExpo},         std::pair{"OutExpo", Ease::OutExpo},
      std::pair{"InOutExpo", Ease::InOutExpo},   std::pair{"InCirc", Ease::InCirc},
      std::pair{"OutCirc", Ease::OutCirc},       std::pair{"InOutCirc", Ease::InOutCirc},
      std::pair{"InElastic", Ease::InElastic},   std::pair{"OutElastic", Ease::OutElastic},
      std::pair{"InOutElastic", Ease::InOutElastic}, std::pair{"InBack", Ease::InBack},
      std::pair{"OutBack", Ease::OutBack},       std::pair{"InOutBack", Ease::InOutBack},
      std::pair{"InBounce", Ease::InBounce},     std::pair{"OutBounce", Ease::OutBounce},
      std::pair{"InOutBounce", Ease::InOutBounce},
  };
}

}  // namespace Engine
