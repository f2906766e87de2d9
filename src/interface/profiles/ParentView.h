#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Controls.h"
#include "interface/InterfaceCanvasElement.h"
#include "interface/MessageBox.h"

namespace KivUtils::Interface {

// For parents, behind the gate: per child the games played with their stars and the minutes
// played on each of the last two weeks (a bar chart), clearing a child's progress (asked twice),
// the daily screen-time limit and the way to the children's screen.
class ParentView : public InterfaceCanvasElement {
 public:
  static constexpr int DAYS = 14;
  static constexpr int GAME_ROWS = 6;
  static constexpr int GAME_COLUMNS = 3;
  // The limits a parent can choose, in minutes a day (0: none).
  static const std::vector<int>& Limits();

  Engine::Handle<MessageBox> messageBox;  // asks before a child's progress is cleared
  Engine::Handle<InterfaceCanvasElement> profileScreen;

  static void Describe(Engine::Fields<ParentView>& f) {
    f("messageBox", &ParentView::messageBox)("profileScreen", &ParentView::profileScreen);
  }

  void Activate() override;
  void closeMe() override;

  void ShowChild(int index);
  int Shown() const { return shown_; }
  void StepLimit(int direction);
  void AskToClear();
  void OpenChildren();

  // What the view shows of the child on screen (tests and the chart).
  struct Summary {
    std::vector<std::pair<std::string, int>> games;  // game scene, stars
    int stars = 0;
    std::vector<int> minutes;  // per day, oldest first, ending today
  };
  static Summary Summarise(const std::string& child);

 private:
  void build();
  void refresh();
  void answer(MessageBox::MessageBoxButton pressed);

  bool built_ = false;
  int shown_ = 0;
  int asked_ = 0;  // questions answered yes so far for the clearing
  Engine::Handle<Engine::SceneObject> panel_;
  std::map<std::string, std::string> gameNames_;
};

}  // namespace KivUtils::Interface
