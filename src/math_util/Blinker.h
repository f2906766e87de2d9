#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"

namespace KivUtils::MathUtil {

// A blinking caret: while `blink` is set its sprite switches between two colours every
// blinkDuration seconds; with hideAfterDisplay it is invisible while not blinking.
class Blinker : public Engine::Component {
 public:
  Engine::Color fullColor{1, 1, 1, 1};
  Engine::Color blinkColor{1, 1, 1, 0.8f};
  float blinkDuration = 0.3f;
  bool blink = false;
  bool hideAfterDisplay = false;
  Engine::Handle<Engine::SpriteRenderer> blinkerRenderer;

  static void Describe(Engine::Fields<Blinker>& f) {
    f("fullColor", &Blinker::fullColor)("blinkColor", &Blinker::blinkColor)("blinkDuration", &Blinker::blinkDuration)(
        "blink", &Blinker::blink)("hideAfterDisplay", &Blinker::hideAfterDisplay)("blinkerRenderer", &Blinker::blinkerRenderer);
  }

 protected:
  void OnStart() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void activate();
  Engine::RoutineHandle routine;
  bool blinkerActive = true;
  bool needsReactivation = true;
};

}  // namespace KivUtils::MathUtil
