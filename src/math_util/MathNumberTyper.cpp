/*
 * Fills a row of digit sequences from keyboard events and reads the number back from what they
 * show. currentTypingIndex is the next slot to fill, from 0 up to digits.size() when the row is
 * full. KeyPressed updates a slot and the index, recomputes value from the row and then moves the
 * caret; Clear resets the same state.
 */
#include "math_util/MathNumberTyper.h"

#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::MathUtil::MathNumberTyper);

namespace KivUtils::MathUtil {

void MathNumberTyper::OnStart() {
  if (auto* k = keyboard.Get()) {
    if (k->HasOperationKeys())
      Engine::Log::Warning(
          "MathNumberTyper only supports numbers and delete, but the assigned keyboard has other keys, those will be "
          "ignored!");
    k->MathKeyPressed.Subscribe(Engine::Handle<MathNumberTyper>(this), &MathNumberTyper::KeyPressed);
  }
  if (useBlinkers && carretBlinkers.size() != digits.size()) Engine::Log::Error("The number of digits and blinkers must mach!");
  showCaret();
}

void MathNumberTyper::KeyPressed(MathKeyType keyType, int keyValue, Engine::SceneObject*) {
  if (!canType) return;
  if (keyType == MathKeyType::NUMBER) {
    if (currentTypingIndex < static_cast<int>(digits.size())) {
      if (auto* d = digits[static_cast<std::size_t>(currentTypingIndex)].Get()) d->setCurrentChildIndex(keyValue);
      ++currentTypingIndex;
      value = Value();
    }
  } else if (keyType == MathKeyType::DELETE) {
    // The index points past the last typed digit, so it steps back before the slot is emptied:
    // after 4 and 7 it is 2, and DELETE empties slot 1.
    if (currentTypingIndex > 0) --currentTypingIndex;
    if (currentTypingIndex < static_cast<int>(digits.size()))
      if (auto* d = digits[static_cast<std::size_t>(currentTypingIndex)].Get()) d->setCurrentChildIndex(NoValueIndex);
    value = Value();
  }
  showCaret();
}

void MathNumberTyper::showCaret() {
  if (!useBlinkers) return;
  for (auto& b : carretBlinkers)
    if (b) b->blink = false;
  // With one blinker per digit, a full row has no next slot and no caret blinks.
  if (currentTypingIndex < static_cast<int>(carretBlinkers.size()))
    if (auto* b = carretBlinkers[static_cast<std::size_t>(currentTypingIndex)].Get()) b->blink = true;
}

int MathNumberTyper::Value() const {
  int result = 0, weight = 1;
  bool started = false;
  // Slots are read from the right. Empty ones at the right end add no weight, so 1, 2, empty gives
  // 12, while a gap further left counts as 0: 4, empty, 7 gives 407.
  for (std::size_t i = digits.size(); i-- > 0;) {
    const auto* d = digits[i].Get();
    const int shown = d ? static_cast<int>(d->CurrentChildIndex()) : NoValueIndex;
    const bool empty = shown == NoValueIndex;
    if (!started && empty) continue;  // empty digits at the right end
    started = true;
    if (!empty) result += shown * weight;
    weight *= 10;
  }
  return result;
}

void MathNumberTyper::Clear() {
  for (auto& d : digits)
    if (d) d->setCurrentChildIndex(NoValueIndex);
  currentTypingIndex = 0;
  value = 0;
  showCaret();
}

}  // namespace KivUtils::MathUtil
