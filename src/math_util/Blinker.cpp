/*
 * Runs one endless routine that toggles a sprite's colour, started by whichever of OnStart and
 * OnEnabled comes first. needsReactivation makes the second call do nothing until OnDisabled sets
 * it again, so a re-enabled blinker restarts in fullColor.
 */
#include "math_util/Blinker.h"

#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::MathUtil::Blinker);

namespace KivUtils::MathUtil {

void Blinker::OnStart() { activate(); }
void Blinker::OnEnabled() { activate(); }

void Blinker::activate() {
  if (!blinkerRenderer) blinkerRenderer = Get<Engine::SpriteRenderer>();
  if (!needsReactivation) return;
  needsReactivation = false;
  blinkerActive = true;
  StopRoutine(routine);
  if (auto* r = blinkerRenderer.Get()) r->color = fullColor;
  routine = StartRoutine([](Blinker* self) -> Engine::Routine {
    for (;;) {
      if (!self->blink) {
        // Without this wait the loop would spin forever within one frame while blink is off.
        co_await Engine::FrameEnd{};
        continue;
      }
      // A colour that is not fullColor, such as the clear one from OnFrame, goes to fullColor
      // first.
      if (auto* r = self->blinkerRenderer.Get()) r->color = r->color == self->fullColor ? self->blinkColor : self->fullColor;
      co_await Engine::GameSeconds{self->blinkDuration};
    }
  }(this));
}

void Blinker::OnDisabled() {
  needsReactivation = true;
  blinkerActive = false;
}

void Blinker::OnFrame() {
  if (hideAfterDisplay && !blink)
    if (auto* r = blinkerRenderer.Get()) r->color = Engine::Color::Clear();
}

void Blinker::OnDestroyed() { StopRoutine(routine); }

}  // namespace KivUtils::MathUtil
