#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "interface/InterfaceAction.h"

namespace KivUtils::Interface {

// One chapter's list of actions and where the child is in it. The lists live for the whole run.
class ActionList {
 public:
  explicit ActionList(std::vector<InterfaceAction> actions_) : actions(std::move(actions_)) {}

  static int& currentChapterIndex();
  static std::vector<std::unique_ptr<ActionList>>& chapters();
  static int AddCapitol(std::vector<InterfaceAction> tempActions);
  static ActionList* currentChapter();

  int currentIndex = 0;
  std::vector<InterfaceAction> actions;

  InterfaceAction* CurrentAction();
  void ProccessAction(bool advanceBeforeProccess);
  void Proccess(InterfaceAction& targetAction);
  bool NextAction();
  InterfaceAction* getActionAt(int index);
  InterfaceAction& getActionFromElement(const IElement& activeELement);
  void setCurrentActionFromElement(const IElement& activeELement);
  void Reset() { currentIndex = 0; }

  // The full-screen player of the video scene, when it is the current scene: takes the new
  // movie configuration at once (set by the player while it lives).
  static std::function<void()>& PlayerTakesConfig();
  // Forgets every chapter (tests).
  static void ResetForTests();
};

}  // namespace KivUtils::Interface
