#pragma once
#include <array>
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/events/Event.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Visual {

enum class FadeState { VISIBLE = 0, INVISIBLE = 1, IN_TRANSITION = 2 };
inline constexpr auto EnumEntries(FadeState*) {
  return std::array{std::pair{"VISIBLE", FadeState::VISIBLE}, std::pair{"INVISIBLE", FadeState::INVISIBLE},
                    std::pair{"IN_TRANSITION", FadeState::IN_TRANSITION}};
}

class FadeScreen;
using FadeDeleage = void(FadeScreen&, FadeState);

// A full-screen black sheet on a sorting layer above the scene: FadeIn darkens the picture,
// FadeOut brings it back, FadeInOut does both with a hold of black between. Every change of
// state is announced through FadeEvent. Made by code with CreateFadeScreen.
class FadeScreen : public Engine::Component {
 public:
  Engine::Event<FadeScreen&, FadeState> FadeEvent;
  FadeState currentState = FadeState::INVISIBLE;
  Engine::Handle<Engine::SpriteRenderer> sRenderer;
  std::string layerName;
  Engine::Color transparent{0, 0, 0, 0};
  bool Killed = false;

  static void Describe(Engine::Fields<FadeScreen>&) {}

  static FadeScreen* CreateFadeScreen(FadeState initialState, const std::string& layerName);

  FadeState CurrentState() const { return currentState; }
  void FadeIn(float speed);
  void FadeOut(float speed);
  void FadeInOut(float speed, float delay);
  // Ends the fader for good in VISIBLE or INVISIBLE; IN_TRANSITION is refused
  // (std::invalid_argument "Invalid state for kill!").
  void KillFade(FadeState stateAfterKill, bool triggerEvent);
  void dispatchStateChange();

 private:
  void Init();
  bool mayStart();
  void setColor(Engine::Color c);
};

}  // namespace KivUtils::Visual
