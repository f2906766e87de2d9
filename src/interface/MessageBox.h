/*
 * Declares a dialog that puts one question to the user and reports the pressed button through an
 * event. The type, text and seconds of the current question sit in public fields, and Activate()
 * without arguments hands them to the three-argument overload to ask again. As that overload drops
 * the subscribers, asking again also needs a new subscription. Two free EnumEntries functions pair
 * the enum values with their names.
 */
#pragma once
#include <string>

#include "engine/core/Handle.h"
#include "engine/events/Event.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Controls.h"
#include "interface/InterfaceCanvasElement.h"

namespace KivUtils::Interface {

// One question at a time: yes/no, yes/no that answers no by itself when its countdown runs out,
// or OK. Callers activate the box and then subscribe to the answer.
class MessageBox : public InterfaceCanvasElement {
 public:
  // OK is 2 in both enums, but 0 is YES_NO_TIMEOUT here and YES for the buttons, so a bare number
  // must not be carried from one enum to the other.
  enum class MessageBoxType { YES_NO_TIMEOUT = 0, YES_NO = 1, OK = 2 };
  enum class MessageBoxButton { YES = 0, NO = 1, OK = 2 };
  using MessageBoxButtonDeleage = void(MessageBoxButton pressed);

  static inline const std::string TIMER_MARKER = "%T%";

  Engine::Event<MessageBoxButton> MessageBoxButtonPressed;
  Engine::Handle<Engine::UiButton> yesButton;
  Engine::Handle<Engine::UiButton> noButton;
  Engine::Handle<Engine::UiButton> okButton;
  Engine::Handle<Engine::TextLabel> textField;
  // With these defaults, Activate() before any question asks an OK question with an empty text and
  // 0 seconds.
  MessageBoxType currentType = MessageBoxType::OK;
  std::string currentMessage;
  int currentTime = 0;
  bool initDone = false;

  static void Describe(Engine::Fields<MessageBox>& f) {
    f("yesButton", &MessageBox::yesButton)("noButton", &MessageBox::noButton)("okButton", &MessageBox::okButton)(
        "textField", &MessageBox::textField);
  }

  // Drops the previous question's subscribers: subscribe after this call.
  void Activate(MessageBoxType type, const std::string& message, int seconds);
  // Asks the last question again.
  void Activate() override { Activate(currentType, currentMessage, currentTime); }
  void closeMe() override;

  bool IsAnswering() const { return answering_; }

 private:
  void answer(MessageBoxButton pressed);
  void refreshText();
  Engine::Routine countdown();
  Engine::Routine deliver(MessageBoxButton pressed, unsigned question);

  Engine::RoutineHandle countdown_;
  bool answering_ = false;
  unsigned question_ = 0;
};

// The pointer's value is not read; its type picks the overload, so a null pointer will do. A new
// enum value needs its own entry here.
inline constexpr auto EnumEntries(MessageBox::MessageBoxType*) {
  return std::array{std::pair{"YES_NO_TIMEOUT", MessageBox::MessageBoxType::YES_NO_TIMEOUT},
                    std::pair{"YES_NO", MessageBox::MessageBoxType::YES_NO},
                    std::pair{"OK", MessageBox::MessageBoxType::OK}};
}
inline constexpr auto EnumEntries(MessageBox::MessageBoxButton*) {
  return std::array{std::pair{"YES", MessageBox::MessageBoxButton::YES}, std::pair{"NO", MessageBox::MessageBoxButton::NO},
                    std::pair{"OK", MessageBox::MessageBoxButton::OK}};
}

}  // namespace KivUtils::Interface
