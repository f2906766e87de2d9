/*
 * Asks for the sum of two random numbers and runs a stored action once the right two digits are
 * typed. Guard() finds the gate in the scene and passes the action to Ask(), which draws the
 * numbers, remembers the pointer state and shows the panel. Digit() collects the answer, and
 * close() is the one way out for a pass, a wrong answer and a cancel.
 */
#include "interface/ParentGate.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/random/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "events/MouseEventProccessor.h"

KIV_COMPONENT(KivUtils::Interface::ParentGate);

namespace KivUtils::Interface {

namespace {
// The search resumes behind the inserted value, so a value that contains the marker is not
// replaced again. The marker must not be empty, or the loop would not end.
void replaceAll(std::string& text, const std::string& marker, const std::string& value) {
  for (auto p = text.find(marker); p != std::string::npos; p = text.find(marker, p + value.size()))
    text.replace(p, marker.size(), value);
}
}  // namespace

void ParentGate::Guard(std::function<void()> action) {
  if (ParentGate* gate = Engine::World::FindComponent<ParentGate>(true)) {
    gate->Ask(std::move(action));
    return;
  }
  if (action) action();
}

// Ask() calls this each time; the flag keeps one subscription per button, as a second would enter
// each digit twice.
void ParentGate::wire() {
  if (wired_) return;
  wired_ = true;
  for (std::size_t d = 0; d < digitButtons.size(); ++d)
    if (auto* b = digitButtons[d].Get())
      b->onClick.Subscribe(Engine::Handle<ParentGate>(this), [this, d] { Digit(static_cast<int>(d)); });
  if (auto* b = cancelButton.Get()) b->onClick.Subscribe(Engine::Handle<ParentGate>(this), [this] { close(false); });
}

void ParentGate::Ask(std::function<void()> onPassed) {
  if (IsShown()) return;
  wire();
  // Two numbers whose sum has two digits (10 … 18).
  first_ = Engine::Random::Range(2, 10);
  // The lower bound keeps the sum at 10 or more: 2 is paired with 8 or 9, while 9 may take 2 to 9
  // and reaches 18.
  second_ = Engine::Random::Range(std::max(2, 10 - first_), 10);
  typed_.clear();
  onPassed_ = std::move(onPassed);
  // Read before SetWorldPointer(false), so that close() can put the earlier state back.
  restoreCapture_ = Events::MouseEventProccessor::Instance()->captureEvents();
  SetWorldPointer(false);
  Show();
  refresh();
}

void ParentGate::refresh() {
  if (auto* label = promptLabel.Get()) {
    std::string text = prompt;
    replaceAll(text, FIRST_MARKER, std::to_string(first_));
    replaceAll(text, SECOND_MARKER, std::to_string(second_));
    label->SetText(std::move(text));
  }
  // Shows the places still to fill: "_ _", then "1 _", then "14".
  if (auto* label = answerLabel.Get()) label->SetText(typed_.empty() ? "_ _" : typed_.size() == 1 ? typed_ + " _" : typed_);
}

void ParentGate::Digit(int digit) {
  if (!IsShown() || digit < 0 || digit > 9) return;
  typed_ += static_cast<char>('0' + digit);
  refresh();
  if (typed_.size() < 2) return;
  // Two digits settle it, right or wrong. An answer such as 07 is read as 7 and cannot match, as
  // sums start at 10.
  close(std::stoi(typed_) == ExpectedAnswer());
}

void ParentGate::close(bool passed) {
  if (!IsShown()) return;
  Hide();
  SetWorldPointer(restoreCapture_);
  // Moved out and cleared before listeners and the action run, so a new Ask() from either keeps
  // its own callback.
  auto action = std::move(onPassed_);
  onPassed_ = nullptr;
  dispatchClosed();
  if (passed && action) action();
}

}  // namespace KivUtils::Interface
