#pragma once
#include <array>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/scene/Fields.h"
#include "engine/tween/Messages.h"
#include "engine/tween/Tween.h"

namespace Engine {

// A tween set up in a scene file or template. It plays at start unless autoPlay is off; when it
// completes it raises Completed and sends its onComplete messages.
class TweenComponentBase : public Component {
 public:
  float duration = 1;
  float delay = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1: endless
  LoopType loopType = LoopType::Restart;
  bool autoPlay = true;
  bool unscaledTime = false;
  std::vector<MessageCall> onComplete;
  Event<> Completed;

  static void Describe(Fields<TweenComponentBase>& f) {
    f("duration", &TweenComponentBase::duration)("delay", &TweenComponentBase::delay)("ease", &TweenComponentBase::ease)(
        "loops", &TweenComponentBase::loops)("loopType", &TweenComponentBase::loopType)(
        "autoPlay", &TweenComponentBase::autoPlay)("unscaledTime", &TweenComponentBase::unscaledTime)(
        "onComplete", &TweenComponentBase::onComplete);
  }

  void Play();  // (re)starts it
  void Kill(bool complete = false) { tween_.Kill(complete); }
  bool IsPlaying() const { return tween_.IsActive(); }
  const Tween& Current() const { return tween_; }

 protected:
  virtual Tween Make() = 0;
  void OnStart() override;

 private:
  Tween tween_;
};

// Flies its object along points (relative to where it stands when it starts, unless `relative`
// is off), optionally turned along the way.
class TweenPath : public TweenComponentBase {
 public:
  std::vector<Vec3> points;
  bool relative = true;
  PathType pathType = PathType::CatmullRom;
  bool closed = false;
  bool orientToPath = false;
  float orientOffset = 0;

  TweenPath() { ease = Ease::Linear; }
  static void Describe(Fields<TweenPath>& f) {
    f.Inherit<TweenComponentBase>()("points", &TweenPath::points)("relative", &TweenPath::relative)(
        "pathType", &TweenPath::pathType)("closed", &TweenPath::closed)("orientToPath", &TweenPath::orientToPath)(
        "orientOffset", &TweenPath::orientOffset);
  }

 protected:
  Tween Make() override;
};

enum class TweenKind {
  Move, LocalMove, Scale, Rotate, LocalRotate, Fade, Color,
  PunchPosition, PunchScale, PunchRotation, ShakePosition, ShakeRotation, ShakeScale,
};
inline constexpr auto EnumEntries(TweenKind*) {
  return std::array{std::pair{"Move", TweenKind::Move},
                    std::pair{"LocalMove", TweenKind::LocalMove},
                    std::pair{"Scale", TweenKind::Scale},
                    std::pair{"Rotate", TweenKind::Rotate},
                    std::pair{"LocalRotate", TweenKind::LocalRotate},
                    std::pair{"Fade", TweenKind::Fade},
                    std::pair{"Color", TweenKind::Color},
                    std::pair{"PunchPosition", TweenKind::PunchPosition},
                    std::pair{"PunchScale", TweenKind::PunchScale},
                    std::pair{"PunchRotation", TweenKind::PunchRotation},
                    std::pair{"ShakePosition", TweenKind::ShakePosition},
                    std::pair{"ShakeRotation", TweenKind::ShakeRotation},
                    std::pair{"ShakeScale", TweenKind::ShakeScale}};
}

// One property tween of its object: `to` for moves, scales and turns (and the punch or shake
// strength), `alpha` for Fade, `color` for Color (sprite renderer, UI image or label).
class TweenAnimation : public TweenComponentBase {
 public:
  TweenKind kind = TweenKind::Scale;
  Vec3 to{1, 1, 1};
  float alpha = 0;
  Color color = Color::White();
  bool relative = false;
  bool from = false;
  int vibrato = 10;
  float elasticity = 1;
  RotateMode rotateMode = RotateMode::Fast;

  // What a Fade or Color tween asks of the component it colours.
  struct ColorRequest {
    bool fade = false;
    Color color;
    float alpha = 0;
    float duration = 0;
  };
  // Components other than sprite renderers that Fade and Color animate register here, from their
  // own module (UI images, labels); lower `order` is asked first.
  template <typename T>
  static void AddColorTarget(int order) {
    addColorMaker(order, [](Component& on, const ColorRequest& r) -> Tween {
      T* t = on.Get<T>();
      if (!t) return {};
      return r.fade ? Tweens::FadeTo(t, r.alpha, r.duration) : Tweens::ColorTo(t, r.color, r.duration);
    });
  }

  static void Describe(Fields<TweenAnimation>& f) {
    f.Inherit<TweenComponentBase>()("kind", &TweenAnimation::kind)("to", &TweenAnimation::to)(
        "alpha", &TweenAnimation::alpha)("color", &TweenAnimation::color)("relative", &TweenAnimation::relative)(
        "from", &TweenAnimation::from)("vibrato", &TweenAnimation::vibrato)("elasticity", &TweenAnimation::elasticity)(
        "rotateMode", &TweenAnimation::rotateMode);
  }

 protected:
  Tween Make() override;

 private:
  using ColorMaker = std::function<Tween(Component&, const ColorRequest&)>;
  static void addColorMaker(int order, ColorMaker maker);
  Tween colored(const ColorRequest& request);
  ShakeOptions shake() const;
};

}  // namespace Engine
