/*
 * Shows the root of the open chapter, gathers its elements and keeps the highlighted element in
 * step with the chapter's ActionList. At start the list's current action picks the highlight
 * through SelectActive(); later, clicks move it through ActiveELement(). Playing goes the other
 * way: handlePlay() turns the highlighted element back into a list index and processes that
 * action.
 */
#include "interface/CapitolInterface.h"

#include <stdexcept>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "events/MouseEventSystem.h"
#include "interface/ActionList.h"
#include "interface/navigation/Navigator.h"

KIV_COMPONENT(KivUtils::Interface::CapitolInterface);

namespace KivUtils::Interface {

using Events::MouseEventSystem;
using Events::MouseEventType;

void CapitolInterface::OnStart() {
  if (ActionList::currentChapterIndex() < 0 && !ActionList::chapters().empty()) {
    // Opened without a chapter chosen (started by name): the first chapter.
    Engine::Log::Info("The chapter screen opens chapter 1.");
    ActionList::currentChapterIndex() = 0;
  }
  const int chapter = ActionList::currentChapterIndex();
  // The index is checked against the roots of this screen, not against the number of action lists.
  // With 3 roots, index 3 is logged as chapter 4.
  if (chapter < 0 || chapter >= static_cast<int>(capitols.size()) || !capitols[static_cast<std::size_t>(chapter)]) {
    Engine::Log::Error("The chapter screen has no chapter " + std::to_string(chapter + 1) + ".");
  } else {
    for (std::size_t i = 0; i < capitols.size(); ++i)
      if (Engine::SceneObject* root = capitols[i].Get()) root->SetActive(static_cast<int>(i) == chapter);
    Engine::SceneObject* root = capitols[static_cast<std::size_t>(chapter)].Get();
    // Direct children alone are searched, and those without an Element get no click handling.
    for (const auto& child : root->Children()) {
      Element* element = child->Get<Element>();
      if (!element) continue;
      (element->getElementType() == CapElementType::GAME ? gameElements : lessonElements).push_back(element);
      auto* events = child->GetOrAdd<MouseEventSystem>();
      events->hasDoubleClick = true;
      events->MouseEvent.Subscribe(Engine::Handle<CapitolInterface>(this), &CapitolInterface::doElementClick);
      _currentCapitolElements.push_back(element);
    }
    // Must follow the loop, because it searches the lesson and game lists filled there.
    SelectActive();
  }
  // Wired even when no chapter could be shown, so the back button still works then.
  if (Engine::SceneObject* b = backButton.Get())
    b->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<CapitolInterface>(this),
                                                          &CapitolInterface::handleGoBack);
  if (Engine::SceneObject* b = playButton.Get())
    b->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<CapitolInterface>(this), &CapitolInterface::handlePlay);
}

void CapitolInterface::OnFrame() {
  if (Engine::Input::BackKeyDown() && !Navigator::getInstance()->isLoading()) Navigator::getInstance()->LoadLevel("Interface");
}

void CapitolInterface::ActiveELement(Element* element) {
  _activeElement = element;
  JumpTo();
}

Element* CapitolInterface::firstMatching(const std::vector<Engine::Handle<Element>>& list, const IElement& wanted) const {
  for (const auto& h : list)
    if (Element* e = h.Get(); e && e->isSameElementMetadata(&wanted)) return e;
  return nullptr;
}

// Finds the element that stands for the list's current action. Without an action, the first lesson
// is highlighted, or nothing if there are no lessons.
void CapitolInterface::SelectActive() {
  ActionList* chapter = ActionList::currentChapter();
  InterfaceAction* action = chapter ? chapter->CurrentAction() : nullptr;
  if (!action && chapter) action = chapter->getActionAt(chapter->currentIndex - 1);
  if (!action) {
    ActiveELement(lessonElements.empty() ? nullptr : lessonElements.front().Get());
    return;
  }
  // This moves the list's own index, not just the highlight. If the list ends while still on a
  // NON_VISUAL action, the active element is left as it was.
  while (action->subType == ActionSubType::NON_VISUAL && skipNoneVisual) {
    if (!chapter->NextAction()) return;
    action = chapter->CurrentAction();
  }
  std::unique_ptr<IElement> wanted = action->element();
  Element* match = nullptr;
  if (wanted) {
    match = firstMatching(lessonElements, *wanted);
    if (!match) match = firstMatching(gameElements, *wanted);
  }
  // Without a match this clears the active element. The indicator then keeps its place, since
  // JumpTo() returns early.
  ActiveELement(match);
}

void CapitolInterface::JumpTo() {
  Element* active = _activeElement.Get();
  Indicator* ind = indicator.Get();
  if (!active || !ind) return;
  ind->Object().transform.SetPosition(active->Object().transform.Position());
  ind->UpdateIndicator(active);
}

void CapitolInterface::doElementClick(Engine::SceneObject* targetObject, MouseEventType type) {
  if (type == MouseEventType::DOUBLE_CLICK) {
    // handlePlay() accepts CLICK alone, so the double click is passed on as one. It ignores the
    // object and plays the active element.
    handlePlay(targetObject, MouseEventType::CLICK);
  } else if (type == MouseEventType::CLICK && targetObject) {
    ActiveELement(targetObject->Get<Element>());
  }
}

void CapitolInterface::handlePlay(Engine::SceneObject*, MouseEventType type) {
  if (type != MouseEventType::CLICK) return;
  ActionList* chapter = ActionList::currentChapter();
  if (!chapter) return;
  Element* active = _activeElement.Get();
  try {
    // Having no active element is thrown as the same kind of error as a failed lookup, so both are
    // logged in one place and nothing plays.
    if (!active) throw std::runtime_error("Could not find action with same definition as element!");
    chapter->setCurrentActionFromElement(*active);
  } catch (const std::runtime_error& e) {
    Engine::Log::Error(e.what());
    return;
  }
  // The index already stands on the picked action; advancing first would play the one after it.
  chapter->ProccessAction(false);
}

void CapitolInterface::handleGoBack(Engine::SceneObject*, MouseEventType type) {
  if (type == MouseEventType::CLICK) Navigator::getInstance()->LoadLevel("Interface");
}

}  // namespace KivUtils::Interface
