#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Controls.h"
#include "interface/InterfaceCanvasElement.h"

namespace KivUtils::Interface {

// Stands in front of what is meant for parents (web pages, the store, closing the app): a sum
// with a two-digit answer typed on number buttons. A child tapping at random passes about once in
// a hundred tries, and a wrong answer closes the gate.
class ParentGate : public InterfaceCanvasElement {
 public:
  static inline const std::string FIRST_MARKER = "%A%";
  static inline const std::string SECOND_MARKER = "%B%";

  std::string prompt = "Pentru părinți: cât fac %A% + %B%?";
  Engine::Handle<Engine::TextLabel> promptLabel;
  Engine::Handle<Engine::TextLabel> answerLabel;
  std::vector<Engine::Handle<Engine::UiButton>> digitButtons;  // digit 0 first
  Engine::Handle<Engine::UiButton> cancelButton;

  static void Describe(Engine::Fields<ParentGate>& f) {
    f("prompt", &ParentGate::prompt)("promptLabel", &ParentGate::promptLabel)("answerLabel", &ParentGate::answerLabel)(
        "digitButtons", &ParentGate::digitButtons)("cancelButton", &ParentGate::cancelButton);
  }

  // Runs action once the gate has been passed; without a gate in the scene, at once.
  static void Guard(std::function<void()> action);

  // Asks a new sum; ignored while a question is open.
  void Ask(std::function<void()> onPassed);
  void Activate() override { Ask({}); }
  void closeMe() override { close(false); }

  void Digit(int digit);
  int ExpectedAnswer() const { return first_ + second_; }
  const std::string& Typed() const { return typed_; }

 private:
  void wire();
  void refresh();
  void close(bool passed);

  bool wired_ = false;
  bool restoreCapture_ = true;
  int first_ = 0, second_ = 0;
  std::string typed_;
  std::function<void()> onPassed_;
};

}  // namespace KivUtils::Interface
