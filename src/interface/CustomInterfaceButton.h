#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"

namespace KivUtils::Interface {

class MainInterface;

// A game button "cap" + chapter + "game" + number: it records the game's introduction and scene
// and opens the introduction scene. Its first child is its normal look, the second its look while
// pressed or hovered.
class CustomInterfaceButton : public Engine::Component {
 public:
  Engine::Handle<Engine::SceneObject> _normalState;
  Engine::Handle<Engine::SceneObject> _overState;
  Engine::Handle<MainInterface> _mainInterface;

  static void Describe(Engine::Fields<CustomInterfaceButton>&) {}

  void ButtonEventSystem(Engine::SceneObject* target, Events::MouseEventType type);
  // True when the build has no scene for this game: the button is gray and opens nothing.
  bool GameMissing() const { return gameMissing_; }

 protected:
  void OnStart() override;

 private:
  void showOver(bool over);
  bool gameMissing_ = false;
};

}  // namespace KivUtils::Interface
