#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"

namespace KivUtils::Interface {

// The difficulty chosen last: 0 medium, 1 large.
class DificultyLevel {
 public:
  static inline int SelectedDifficulty = 0;
};

// The scene "DifficultySelector": the child picks a difficulty and the chapter's list plays on
// with the action after the difficulty action.
class DificultySelector : public Engine::Component {
 public:
  bool clicked = false;
  Engine::Handle<Engine::SceneObject> medieButton;
  Engine::Handle<Engine::SceneObject> mareButton;

  static void Describe(Engine::Fields<DificultySelector>& f) {
    f("medieButton", &DificultySelector::medieButton)("mareButton", &DificultySelector::mareButton);
  }

  void dificultySelect(Engine::SceneObject* target, Events::MouseEventType type);

 protected:
  void OnStart() override;
};

}  // namespace KivUtils::Interface
