#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"

namespace KivUtils::Interface {

// On the home screen: one round button per child (their animal) for switching child with one tap,
// and the current child's stars under every game button. With a single child only the stars show.
class ChildrenBar : public Engine::Component {
 public:
  Engine::Vec2 first{-8.2f, -4.35f};  // world position of the first child's button
  float spacing = 1.44f;
  float diameter = 1.2f;
  std::string sortingLayerName = "Layer5";

  static void Describe(Engine::Fields<ChildrenBar>& f) {
    f("first", &ChildrenBar::first)("spacing", &ChildrenBar::spacing)("diameter", &ChildrenBar::diameter)(
        "sortingLayerName", &ChildrenBar::sortingLayerName);
  }

  // Lays out the children's buttons and the stars again (after a change of the list).
  void Refresh();
  // The stars shown on a game button now (0 to 3; -1 when the game shows none).
  static int StarsShown(const Engine::SceneObject& gameButton);

 protected:
  void OnStart() override;

 private:
  void tapped(Engine::SceneObject* target, Events::MouseEventType type);
  void showStars();
  std::vector<Engine::Handle<Engine::SceneObject>> buttons_;
};

}  // namespace KivUtils::Interface
