#pragma once
#include "engine/core/Handle.h"
#include "engine/render/SpriteRenderer.h"
#include "interface/InterfaceButton.h"

namespace KivUtils::Interface {

// Closes the application, behind the parent gate; the back key does the same.
class InterfaceCloseButton : public InterfaceButton {
 public:
  Engine::Handle<Engine::SpriteRenderer> spriteRenderer;
  Engine::Handle<Events::MouseEventSystem> mouseEventSystem;

  static void Describe(Engine::Fields<InterfaceCloseButton>& f) { f.Inherit<InterfaceButton>(); }

  static void QuitGuarded();

 protected:
  void OnStart() override;
  void OnFrame() override;
  void buttonEvent(Engine::SceneObject* target, Events::MouseEventType type) override;
};

// Leftover of an earlier product: it hides itself.
class FolderButton : public Engine::Component {
 public:
  std::string folderName = "Resurse";
  bool hideInDemo = true;

  static void Describe(Engine::Fields<FolderButton>& f) {
    f("folderName", &FolderButton::folderName)("hideInDemo", &FolderButton::hideInDemo);
  }

 protected:
  void OnStart() override { Object().SetActive(false); }
};

}  // namespace KivUtils::Interface
