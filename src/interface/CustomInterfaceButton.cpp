/*
 * Sends pointer events to ButtonEventSystem(), which swaps the two looks and, on a click, records
 * the chosen game and loads its introduction. OnStart picks the wiring: a UI button passes on
 * clicks only, while other objects also get the two looks, the check for a missing game and the
 * entrance animation. The result of that check is kept in gameMissing_, which later decides
 * whether a click opens anything.
 */
#include "interface/CustomInterfaceButton.h"

#include <functional>

#include "app/GameSettings.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Controls.h"
#include "events/MouseEventSystem.h"
#include "interface/MainInterface.h"
#include "interface/navigation/Navigator.h"
#include "visual/Grayscale.h"

KIV_COMPONENT(KivUtils::Interface::CustomInterfaceButton);

namespace KivUtils::Interface {

using Events::MouseEventType;

namespace {
std::string trimmed(const std::string& s) {
  // For " cap1game2" with a trailing newline, b is 1 and the last kept index is 9, so 9 characters
  // are returned. An all-blank string has to leave early, as substr would throw on npos.
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}
}  // namespace

void CustomInterfaceButton::OnStart() {
  _mainInterface = Engine::World::FindComponent<MainInterface>();
  if (auto* ui = Get<Engine::UiButton>()) {
    ui->onClick.Subscribe(Engine::Handle<CustomInterfaceButton>(this),
                          [this] { ButtonEventSystem(&Object(), MouseEventType::CLICK); });
    // Returning here leaves both state handles empty and gameMissing_ false.
    return;
  }
  const auto& children = Object().Children();
  // The looks are taken by child order, not by name. A missing one is only logged, and showOver()
  // copes without it.
  if (!children.empty()) _normalState = children[0].get();
  if (children.size() > 1) _overState = children[1].get();
  if (!_normalState)
    Engine::Log::Warning("Normal state game object not found!");
  else if (!_overState)
    Engine::Log::Warning("Over state game object not found!");

  Object().GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<CustomInterfaceButton>(this), &CustomInterfaceButton::ButtonEventSystem);

  if (Object().Name().rfind("cap", 0) == 0) {
    // A game this build does not have is shown in gray and opens nothing, so no tap leads to an
    // introduction without its game.
    const std::string scene = trimmed(Object().Name());
    if (scene.find("game") != std::string::npos && !Engine::Scenes::Exists(scene)) {
      gameMissing_ = true;
      // A lambda cannot name itself, so it recurses through the std::function, captured by
      // reference. That is valid because it is called only inside this block.
      std::function<void(Engine::SceneObject*)> gray = [&gray](Engine::SceneObject* o) {
        if (!o) return;
        if (o->Get<Engine::SpriteRenderer>()) o->GetOrAdd<Visual::KIVGrayscale>()->SetGrayScale();
        for (const auto& child : o->Children()) gray(child.get());
      };
      gray(_normalState.Get());
      gray(_overState.Get());
    }
    if (Engine::SceneObject* normal = _normalState.Get()) {
      if (auto* sprite = normal->Get<Engine::SpriteRenderer>()) {
        // Alpha 0 and a local y of -0.5 are set before the tweens start, so the button fades in
        // and rises to 0 within a quarter of a second.
        Engine::Color c = sprite->color;
        c.a = 0;
        sprite->color = c;
        Engine::Tweens::FadeTo(sprite, 1.0f, 0.25f).SetEase(Engine::Ease::OutExpo);
      }
      Engine::Vec3 p = normal->transform.LocalPosition();
      normal->transform.SetLocalPosition({p.x, -0.5f, p.z});
      Engine::Tweens::LocalMoveY(normal->transform, 0.0f, 0.25f).SetEase(Engine::Ease::OutExpo);
    }
  }
  Events::MouseEventProccessor::Instance()->captureMouseMouveEvents = true;
}

void CustomInterfaceButton::showOver(bool over) {
  // Without a second look the normal one stays.
  if (!_overState) return;
  _overState->SetActive(over);
  if (_normalState) _normalState->SetActive(!over);
}

// Press and hover share one look, so UP and EXIT both restore the normal one. Only CLICK gets past
// the switch.
void CustomInterfaceButton::ButtonEventSystem(Engine::SceneObject* target, MouseEventType type) {
  switch (type) {
    case MouseEventType::DOWN:
    case MouseEventType::ENTER: showOver(true); return;
    case MouseEventType::UP:
    case MouseEventType::EXIT: showOver(false); return;
    case MouseEventType::CLICK: break;
    default: return;
  }
  if (!target || target->Name().rfind("cap", 0) != 0) return;
  if (gameMissing_) {
    // Ends a tween still running on the transform first, so quick taps do not pile one shake on
    // another.
    Engine::Tweens::Kill(Object().transform, true);
    Engine::Tweens::PunchRotation(Object().transform, {0, 0, 8}, 0.3f, 6);
    Engine::Log::Info("The game " + trimmed(target->Name()) + " is not in this build.");
    return;
  }
  // The choice has to be recorded before "Intro" loads. If the name is refused, the screen stays
  // as it is.
  if (!GameSettings::Choose(trimmed(Object().Name()))) {
    Engine::Log::Error("The game button " + target->Name() + " does not name a chapter and a game.");
    return;
  }
  Navigator::getInstance()->LoadLevel("Intro");
}

}  // namespace KivUtils::Interface
