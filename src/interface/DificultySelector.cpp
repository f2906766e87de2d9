/*
 * Both buttons share one handler, which stores the difficulty and then moves the open chapter's
 * list on.
 */
#include "interface/DificultySelector.h"

#include "engine/scene/ComponentRegistry.h"
#include "events/MouseEventSystem.h"
#include "interface/ActionList.h"
#include "interface/navigation/Navigator.h"

KIV_COMPONENT(KivUtils::Interface::DificultySelector);

namespace KivUtils::Interface {

void DificultySelector::OnStart() {
  for (Engine::SceneObject* b : {medieButton.Get(), mareButton.Get()})
    if (b)
      b->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<DificultySelector>(this),
                                                                    &DificultySelector::dificultySelect);
}

void DificultySelector::dificultySelect(Engine::SceneObject* target, Events::MouseEventType type) {
  // The clicked flag stays set once a choice is made, so a second tap cannot advance the list
  // twice.
  if (type != Events::MouseEventType::CLICK || clicked || Navigator::getInstance()->isLoading()) return;
  clicked = true;
  // Stored before the next action is processed. Passing true steps past the current action instead
  // of processing it again.
  DificultyLevel::SelectedDifficulty = target == medieButton.Get() ? 0 : 1;
  if (ActionList* chapter = ActionList::currentChapter()) chapter->ProccessAction(true);
}

}  // namespace KivUtils::Interface
