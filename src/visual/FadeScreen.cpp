/*
 * Fades a black sprite by tweening its alpha, with currentState as the guard against overlapping
 * fades. FadeIn and FadeOut pass through mayStart(), set the starting color, announce
 * IN_TRANSITION, and announce the final state when the tween completes. FadeInOut chains the two
 * in a routine. KillFade ends any of this and sets Killed, after which mayStart() refuses further
 * fades.
 */
#include "visual/FadeScreen.h"

#include <stdexcept>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/routine/Routine.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"

KIV_COMPONENT(KivUtils::Visual::FadeScreen);

namespace KivUtils::Visual {

namespace {
constexpr Engine::Color kBlack{0, 0, 0, 1};
}

FadeScreen* FadeScreen::CreateFadeScreen(FadeState initialState, const std::string& layerName) {
  auto* fader = Engine::World::Create("FadeScreen")->Add<FadeScreen>();
  // The layer name and state must be set before Init(), which reads both.
  fader->layerName = layerName;
  fader->currentState = initialState;
  fader->Init();
  return fader;
}

void FadeScreen::Init() {
  auto* renderer = Object().Add<Engine::SpriteRenderer>();
  // A single pixel is enough, since the sheet is one flat color; the centred pivot makes the scale
  // below stretch it evenly to all sides.
  Engine::Image pixel;
  pixel.width = pixel.height = 1;
  pixel.pixels = {0xff000000u};  // opaque black
  renderer->sprite = Engine::Sprite::Create(Engine::Texture::FromImage(pixel), {0, 0, 1, 1}, {0.5f, 0.5f});
  renderer->sortingLayerName = layerName;
  sRenderer = renderer;
  Object().transform.SetLocalScale({3552, 2000, 1});
  setColor(currentState == FadeState::INVISIBLE ? transparent : kBlack);
  // The sheet shows only once a fade starts.
  Object().SetActive(false);
}

void FadeScreen::setColor(Engine::Color c) {
  if (auto* r = sRenderer.Get()) r->color = c;
}

bool FadeScreen::mayStart() {
  if (Killed) {
    Engine::Log::Warning("Fade screen instance cannot be re-used after kill! Method call will be ignored!");
    return false;
  }
  if (currentState == FadeState::IN_TRANSITION) {
    Engine::Log::Warning("Cannot start new fade operation because one is already in progress!");
    return false;
  }
  return true;
}

void FadeScreen::FadeIn(float speed) {
  if (!mayStart()) return;
  setColor(transparent);
  Object().SetActive(true);
  currentState = FadeState::IN_TRANSITION;
  dispatchStateChange();
  // The tween may outlive this component, so its completion goes through a handle that can come
  // back empty.
  Engine::Handle<FadeScreen> self(this);
  // Despite its name, speed serves as a duration: FadeInOut adds it to the hold time and waits
  // that many seconds.
  Engine::Tweens::ColorTo(sRenderer.Get(), kBlack, speed).SetEase(Engine::Ease::Linear).OnComplete([self] {
    if (FadeScreen* f = self.Get()) {
      f->currentState = FadeState::VISIBLE;
      f->dispatchStateChange();
    }
  });
}

void FadeScreen::FadeOut(float speed) {
  if (!mayStart()) return;
  setColor(kBlack);
  Object().SetActive(true);
  currentState = FadeState::IN_TRANSITION;
  dispatchStateChange();
  Engine::Handle<FadeScreen> self(this);
  Engine::Tweens::ColorTo(sRenderer.Get(), transparent, speed).SetEase(Engine::Ease::Linear).OnComplete([self] {
    if (FadeScreen* f = self.Get()) {
      f->currentState = FadeState::INVISIBLE;
      // The sheet is hidden before the event is raised, so handlers find the object already
      // inactive.
      f->Object().SetActive(false);
      f->dispatchStateChange();
    }
  });
}

void FadeScreen::FadeInOut(float speed, float delay) {
  if (!mayStart()) return;
  setColor(transparent);
  Object().SetActive(true);
  // The values are passed as parameters, not captured: a coroutine copies its parameters into its
  // own frame, while captures would be gone with this temporary lambda after the first suspension.
  StartRoutine([](FadeScreen* self, float fade, float hold) -> Engine::Routine {
    if (!self->Killed) self->FadeIn(fade);
    // With a speed of 0.5 and a delay of 2 this waits 2.5 seconds: half a second to darken, then
    // two of black.
    co_await Engine::GameSeconds{hold + fade};
    // The extra wait lets the fade in's completion set VISIBLE first; while the state is still
    // IN_TRANSITION, mayStart() would refuse the fade out.
    co_await Engine::FrameEnd{};
    if (!self->Killed) self->FadeOut(fade);
  }(this, speed, delay));
}

void FadeScreen::KillFade(FadeState stateAfterKill, bool triggerEvent) {
  if (stateAfterKill == FadeState::IN_TRANSITION) throw std::invalid_argument("Invalid state for kill!");
  // The tween is ended before the color and state are set, so the values below have the last word
  // over anything its completion does.
  if (auto* r = sRenderer.Get()) Engine::Tweens::Kill(r, true);
  setColor(stateAfterKill == FadeState::VISIBLE ? kBlack : transparent);
  // A black end covers the screen even when a fade out had just hidden the sheet.
  if (stateAfterKill == FadeState::VISIBLE) Object().SetActive(true);
  currentState = stateAfterKill;
  // Set before the event goes out, so a handler that tries to start another fade is refused.
  Killed = true;
  if (triggerEvent) dispatchStateChange();
}

void FadeScreen::dispatchStateChange() { FadeEvent.Raise(*this, currentState); }

}  // namespace KivUtils::Visual
