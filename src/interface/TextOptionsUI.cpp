/*
 * Steps through a list of texts with two buttons and shows the selected one. Clicks go through
 * CurrentOptionIndex(int), which raises the event, while the SetOptionWithoutEvent overloads
 * change the selection silently. Each change ends in redraw(), which brings the label and buttons
 * in line with the index.
 */
#include "interface/TextOptionsUI.h"

#include <algorithm>
#include <stdexcept>

#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::Interface::TextOptionsUI);

namespace KivUtils::Interface {

void TextOptionsUI::OnStart() {
  if (auto* b = LeftButton.Get())
    b->onClick.Subscribe(Engine::Handle<TextOptionsUI>(this), [this] { ButtonClick(-1); });
  if (auto* b = RightButton.Get()) b->onClick.Subscribe(Engine::Handle<TextOptionsUI>(this), [this] { ButtonClick(1); });
  redraw();
}

// With an empty list every index is refused.
void TextOptionsUI::checkIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(Options.size()))
    throw std::out_of_range("Invalid option index, must be between 0 and " + std::to_string(Options.size()));
}

void TextOptionsUI::CurrentOptionIndex(int index) {
  // Checked before anything changes, so a bad index leaves the selection as it was.
  checkIndex(index);
  _CurrentOptionIndex = index;
  redraw();
  // Raised last, so listeners already find the new index and label.
  OnOptionChanged.Raise(index, Options[static_cast<std::size_t>(index)]);
}

std::string TextOptionsUI::TextOption() const {
  if (_CurrentOptionIndex < 0 || _CurrentOptionIndex >= static_cast<int>(Options.size())) return {};
  return Options[static_cast<std::size_t>(_CurrentOptionIndex)];
}

void TextOptionsUI::SetOptions(std::vector<std::string> options) {
  // The index is kept and may now lie past the end; the label is then empty until a valid option
  // is chosen.
  Options = std::move(options);
  redraw();
}

void TextOptionsUI::ButtonClick(int direction) {
  // Needed for the clamp below, whose upper bound would be -1 for an empty list.
  if (Options.empty()) return;
  // With three options, a step right from index 2 gives 3 and is clamped back to 2.
  CurrentOptionIndex(std::clamp(_CurrentOptionIndex + direction, 0, static_cast<int>(Options.size()) - 1));
}

void TextOptionsUI::SetOptionWithoutEvent(int index) {
  checkIndex(index);
  _CurrentOptionIndex = index;
  redraw();
}

void TextOptionsUI::SetOptionWithoutEvent(const std::string& option) {
  // Among equal texts the first one is selected.
  auto it = std::find(Options.begin(), Options.end(), option);
  if (it == Options.end()) throw std::invalid_argument("Option not found in options list: " + option);
  SetOptionWithoutEvent(static_cast<int>(it - Options.begin()));
}

void TextOptionsUI::redraw() {
  const int count = static_cast<int>(Options.size());
  if (auto* b = LeftButton.Get()) b->interactable = _CurrentOptionIndex > 0;
  // For an empty list this compares 0 with -1, so both buttons are off at the default index.
  if (auto* b = RightButton.Get()) b->interactable = _CurrentOptionIndex < count - 1;
  if (auto* t = TextElement.Get()) t->SetText(TextOption());
}

}  // namespace KivUtils::Interface
