/*
 * Turns the tween settings held by scene components into running tweens. Play() gets the motion
 * from the virtual Make() and then applies the shared delay, ease, loops and time settings. Fade
 * and Color look for a sprite renderer first, then go through a maker list shared by all
 * TweenAnimation objects, which AddColorTarget() fills.
 */
#include "engine/tween/TweenComponents.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(Engine::TweenPath);
KIV_COMPONENT(Engine::TweenAnimation);

namespace Engine {

void TweenComponentBase::OnStart() {
  if (autoPlay) Play();
}

void TweenComponentBase::Play() {
  // The previous tween goes before Make() runs, so a restart does not leave two of them driving
  // the same property.
  tween_.Kill();
  tween_ = Make();
  // Make() can come back empty, for example when there is nothing to colour; then neither
  // Completed nor the messages fire.
  if (!tween_.IsActive()) return;
  // The callback holds a handle instead of `this`, since the component may be gone by completion
  // or be destroyed by a Completed listener.
  Handle<TweenComponentBase> self(this);
  tween_.SetDelay(delay).SetEase(ease).SetLoops(loops, loopType).SetUnscaled(unscaledTime).OnComplete([self] {
    TweenComponentBase* c = self.Get();
    if (!c) return;
    c->Completed.Raise();
    if (!self) return;
    auto calls = c->onComplete;  // a message may destroy the sender
    for (const auto& call : calls) {
      if (!self) return;
      call.Send(c->Object());
    }
  });
}

Tween TweenPath::Make() {
  std::vector<Vec3> pts = points;
  if (relative) {
    // Read when Play() runs, before the delay: standing at (5, 0, 0), point (1, 2, 0) becomes (6,
    // 2, 0) even if the object moves while it waits.
    Vec3 start = transform().Position();
    for (Vec3& p : pts) p = p + start;
  }
  PathOptions o;
  o.type = pathType;
  o.closed = closed;
  o.orientToPath = orientToPath;
  o.orientOffset = orientOffset;
  return Tweens::Path(transform(), std::move(pts), duration, o);
}

namespace {

struct ColorMakers {
  std::vector<std::pair<int, std::function<Tween(Component&, const TweenAnimation::ColorRequest&)>>> list;
};
ColorMakers& colorMakers() {
  // Built on first use, so it exists even for a registration made during static initialisation.
  static ColorMakers m;
  return m;
}

}  // namespace

void TweenAnimation::addColorMaker(int order, ColorMaker maker) {
  auto& list = colorMakers().list;
  // Keeps the list ascending, with equal orders in registration order: adding 5 to 1, 5, 9 puts it
  // just before the 9.
  auto at = std::find_if(list.begin(), list.end(), [order](const auto& e) { return e.first > order; });
  list.insert(at, {order, std::move(maker)});
}

Tween TweenAnimation::colored(const ColorRequest& r) {
  if (auto* sr = Get<SpriteRenderer>()) return r.fade ? Tweens::FadeTo(sr, r.alpha, r.duration) : Tweens::ColorTo(sr, r.color, r.duration);
  for (const auto& [order, make] : colorMakers().list) {
    // A maker whose component is absent returns an inactive tween, which passes the request on to
    // the next.
    Tween tw = make(*this, r);
    if (tw.IsActive()) return tw;
  }
  Log::Warning("TWEEN: TweenAnimation on \"" + Object().Name() + "\": nothing to colour");
  return {};
}

ShakeOptions TweenAnimation::shake() const {
  ShakeOptions o;
  o.vibrato = vibrato;
  return o;
}

Tween TweenAnimation::Make() {
  Transform& t = transform();
  Tween tw;
  switch (kind) {
    case TweenKind::Move: tw = Tweens::Move(t, to, duration); break;
    case TweenKind::LocalMove: tw = Tweens::LocalMove(t, to, duration); break;
    case TweenKind::Scale: tw = Tweens::Scale(t, to, duration); break;
    case TweenKind::Rotate: tw = Tweens::Rotate(t, to, duration, rotateMode); break;
    case TweenKind::LocalRotate: tw = Tweens::LocalRotate(t, to, duration, rotateMode); break;
    case TweenKind::Fade:
      tw = colored({.fade = true, .color = color, .alpha = alpha, .duration = duration});
      break;
    case TweenKind::Color:
      tw = colored({.fade = false, .color = color, .alpha = alpha, .duration = duration});
      break;
    // Punches and shakes return at once, as `to` is a strength here and `relative` and `from` have
    // no meaning for it.
    case TweenKind::PunchPosition: return Tweens::PunchPosition(t, to, duration, vibrato, elasticity);
    case TweenKind::PunchScale: return Tweens::PunchScale(t, to, duration, vibrato, elasticity);
    case TweenKind::PunchRotation: return Tweens::PunchRotation(t, to, duration, vibrato, elasticity);
    case TweenKind::ShakePosition: return Tweens::ShakePosition(t, duration, to, shake());
    case TweenKind::ShakeRotation: return Tweens::ShakeRotation(t, duration, to, shake());
    case TweenKind::ShakeScale: return Tweens::ShakeScale(t, duration, to, shake());
  }
  if (relative) tw.SetRelative();
  if (from) tw.From();
  return tw;
}

}  // namespace Engine
