/*
 * Declares a chooser that holds a list of texts and the index of the selected one. Owners normally
 * call SetOptions() first and then select by index or by text, since both are checked against the
 * list. One setter notifies listeners and the other two do not, which lets a panel load its stored
 * values quietly.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/events/Event.h"
#include "engine/scene/Fields.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Controls.h"

namespace KivUtils::Interface {

// A left/right chooser between a few texts.
class TextOptionsUI : public Engine::Component {
 public:
  // Carries the new index and its text.
  Engine::Event<int, const std::string&> OnOptionChanged;
  Engine::Handle<Engine::UiButton> LeftButton;
  Engine::Handle<Engine::UiButton> RightButton;
  Engine::Handle<Engine::TextLabel> TextElement;
  std::vector<std::string> Options;
  // May point outside Options after the list is replaced, so read the text through TextOption().
  int _CurrentOptionIndex = 0;

  static void Describe(Engine::Fields<TextOptionsUI>& f) {
    f("LeftButton", &TextOptionsUI::LeftButton)("RightButton", &TextOptionsUI::RightButton)(
        "TextElement", &TextOptionsUI::TextElement)("Options", &TextOptionsUI::Options)(
        "_CurrentOptionIndex", &TextOptionsUI::_CurrentOptionIndex);
  }

  int CurrentOptionIndex() const { return _CurrentOptionIndex; }
  // Throws std::out_of_range outside 0 … count − 1; raises OnOptionChanged.
  void CurrentOptionIndex(int index);
  // Gives an empty string when the index has no option.
  std::string TextOption() const;
  void SetOptions(std::vector<std::string> options);
  // -1 steps left and 1 steps right; the ends do not wrap around.
  void ButtonClick(int direction);
  void SetOptionWithoutEvent(int index);
  // Throws std::invalid_argument for an option that is not in Options.
  void SetOptionWithoutEvent(const std::string& option);

 protected:
  void OnStart() override;

 private:
  void checkIndex(int index) const;
  void redraw();
};

}  // namespace KivUtils::Interface
