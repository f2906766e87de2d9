#include "interface/MessageBox.h"

#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Clock.h"

KIV_COMPONENT(KivUtils::Interface::MessageBox);

namespace KivUtils::Interface {

void MessageBox::Activate(MessageBoxType type, const std::string& message, int seconds) {
  SetWorldPointer(false);
  currentType = type;
  currentMessage = message;
  currentTime = seconds;
  if (!initDone) {
    initDone = true;
    if (auto* b = yesButton.Get())
      b->onClick.Subscribe(Engine::Handle<MessageBox>(this), [this] { answer(MessageBoxButton::YES); });
    if (auto* b = noButton.Get())
      b->onClick.Subscribe(Engine::Handle<MessageBox>(this), [this] { answer(MessageBoxButton::NO); });
    if (auto* b = okButton.Get()) b->onClick.Subscribe(Engine::Handle<MessageBox>(this), [this] { answer(MessageBoxButton::OK); });
  }
  MessageBoxButtonPressed.Clear();
  // A new question replaces one still being answered.
  ++question_;
  answering_ = false;
  StopRoutine(countdown_);

  Show();
  const bool yesNo = type != MessageBoxType::OK;
  if (auto* b = yesButton.Get()) b->Object().SetActive(yesNo);
  if (auto* b = noButton.Get()) b->Object().SetActive(yesNo);
  if (auto* b = okButton.Get()) b->Object().SetActive(!yesNo);
  refreshText();
  if (type == MessageBoxType::YES_NO_TIMEOUT) countdown_ = StartRoutine(countdown());
}

void MessageBox::refreshText() {
  Engine::TextLabel* label = textField.Get();
  if (!label) return;
  std::string text = currentMessage;
  if (currentType == MessageBoxType::YES_NO_TIMEOUT) {
    const std::string seconds = std::to_string(currentTime);
    for (auto p = text.find(TIMER_MARKER); p != std::string::npos; p = text.find(TIMER_MARKER, p + seconds.size()))
      text.replace(p, TIMER_MARKER.size(), seconds);
  }
  label->SetText(std::move(text));
}

Engine::Routine MessageBox::countdown() {
  // Deadlines from the start, so the seconds do not drift by a frame each.
  const double start = Engine::Clock::Time();
  for (int tick = 1; currentTime > 0; ++tick) {
    co_await Engine::Until{[start, tick] { return Engine::Clock::Time() >= start + tick - 1e-6; }};
    --currentTime;
    refreshText();
  }
  answer(MessageBoxButton::NO);
}

void MessageBox::answer(MessageBoxButton pressed) {
  // The first answer counts; a second tap (or the countdown) in the frame before delivery does not.
  if (answering_ || !IsShown()) return;
  answering_ = true;
  StopRoutine(countdown_);
  StartRoutine(deliver(pressed, question_));
}

Engine::Routine MessageBox::deliver(MessageBoxButton pressed, unsigned question) {
  co_await Engine::NextFrame{};
  // A newer question dropped this one's subscribers.
  if (question != question_) co_return;
  MessageBoxButtonPressed.Raise(pressed);
  // A subscriber may have asked the next question already: leave that one open.
  if (question != question_) co_return;
  answering_ = false;
  SetWorldPointer(true);
  Hide();
}

void MessageBox::closeMe() { Engine::Log::Warning("Messagebox cannot be force closed!"); }

}  // namespace KivUtils::Interface
