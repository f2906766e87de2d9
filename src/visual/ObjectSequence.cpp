/*
 * Switches scene objects on and off so that one child of a sequence shows, and spreads a number's
 * digits over several sequences. _currentChild holds the wanted index and _actualCurrentChild the
 * last one applied. The setter updates both and raises the event, while catchUp compares them each
 * frame and renders without an event. The number display works the same way with currentNumber and
 * oldCurrentNumber, and passes each digit to its sequence through the setter.
 */
#include "visual/ObjectSequence.h"

#include "engine/random/Random.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::Visual::ObjectSequence);
KIV_COMPONENT(KivUtils::Visual::ObjectSequenceNumberDisplay);

namespace KivUtils::Visual {

using Engine::Log;
using Engine::SceneObject;

void ObjectSequence::CurrentChildIndex(std::uint32_t value) {
  _currentChild = value;
  const auto count = static_cast<std::uint32_t>(children.size());
  if (count > 0 && value >= count) {
    _currentChild = count - 1;
    Log::Warning("Cannot set current sprite index to " + std::to_string(value) + ", using " + std::to_string(count - 1) +
                 " instead!");
  }
  // Marking the index as applied keeps catchUp from handling the same change again on the next
  // frame.
  _actualCurrentChild = _currentChild;
  renderCurrentChild();
  CurrentChildChanged.Raise(*this, _currentChild);
}

void ObjectSequence::setRandomCurrentChildIndex() {
  CurrentChildIndex(static_cast<std::uint32_t>(Engine::Random::Range(0, static_cast<int>(children.size()))));
}

SceneObject* ObjectSequence::CurrentChild() const {
  return _currentChild < children.size() ? children[_currentChild].Get() : nullptr;
}

void ObjectSequence::renderCurrentChild() {
  // With no frames there is nothing to show (callers give every sequence at least one).
  if (_currentChild >= children.size()) return;
  SceneObject* current = children[_currentChild].Get();
  int active = 0;
  bool onlyCurrent = true;
  for (const auto& h : children) {
    SceneObject* c = h.Get();
    if (c && c->ActiveSelf()) {
      ++active;
      if (c != current) onlyCurrent = false;
    }
  }
  // The right frame is already the only active one; going on would switch it off and on again.
  if (active == 1 && onlyCurrent) return;
  for (const auto& h : children)
    if (SceneObject* c = h.Get()) c->SetActive(false);
  if (current) current->SetActive(true);
}

void ObjectSequence::DispatchChangeEvent() { CurrentChildChanged.Raise(*this, _currentChild); }

SceneObject* ObjectSequence::savedObject(int index) const {
  const int count = static_cast<int>(children.size());
  if (index >= count || index < 0) {
    int use = index < 0 ? 0 : count - 1;
    Log::Warning("Cannot get saved compoment " + std::to_string(index) + ", using " + std::to_string(use) + " instead!");
    index = use;
  }
  // Checked again because the fallback is -1 when there are no children, and SavedComponents can
  // be shorter than children.
  if (index < 0 || index >= static_cast<int>(SavedComponents.size())) return nullptr;
  return SavedComponents[static_cast<std::size_t>(index)].Get();
}

Engine::Component* ObjectSequence::savedComponent(SceneObject& o) const {
  for (const auto& c : o.Components())
    if (c->TypeName() == NameOfComponentToSave) return c.get();
  return nullptr;
}

// The stored index changed behind the property (an animation, a scene file): follow it quietly.
void ObjectSequence::catchUp() {
  if (_currentChild == _actualCurrentChild) return;
  const auto count = static_cast<std::uint32_t>(children.size());
  if (count > 0 && _currentChild >= count) _currentChild = count - 1;
  renderCurrentChild();
  // Stored after the clamp: an index of 9 with 4 children ends as 3 in both fields.
  _actualCurrentChild = _currentChild;
}

void ObjectSequence::OnCreate() { catchUp(); }

void ObjectSequence::OnStart() {
  if (startRandom) setRandomCurrentChildIndex();
  // Both index fields start at 0, so catchUp sees no change for the first frame; this call hides
  // the other children in that case.
  renderCurrentChild();
}

void ObjectSequence::OnFrame() { catchUp(); }

// ---- number display ----

void ObjectSequenceNumberDisplay::setNumber(int number) {
  if (number == currentNumber && number == oldCurrentNumber && !reDraw) return;
  std::string digits = std::to_string(number);
  if (number < 0) {
    Log::Warning("Cannot display " + digits + ". Value must be positive.");
    return;
  }
  const std::size_t count = numbers.size();
  if (digits.size() > count) {
    Log::Warning("Cannot display " + digits + ". Maximum amount of digits is: " + std::to_string(count));
    return;
  }
  // Pads to one character per sequence: 42 on four sequences becomes "0042", and with AutoHideZero
  // the first two are hidden.
  digits.insert(0, count - digits.size(), '0');
  // An earlier, shorter number may have hidden some digits, so all are switched on before leading
  // zeros are hidden again.
  for (auto& h : numbers)
    if (ObjectSequence* s = h.Get()) s->Object().SetActive(true);
  bool significant = false;
  for (std::size_t i = 0; i < count; ++i) {
    ObjectSequence* s = numbers[i].Get();
    const int d = digits[i] - '0';
    if (d != 0 || significant || !AutoHideZero) {
      significant = true;
    } else if (s) {
      s->Object().SetActive(false);
    }
    if (s) s->setCurrentChildIndex(d - spritesStartFrom);
  }
  // With AutoHideZero, the number 0 has no significant digit and the loop hid everything; the last
  // sequence is brought back to show it.
  if (!significant && count > 0) {
    if (ObjectSequence* last = numbers.back().Get()) {
      last->setCurrentChildIndex(0);
      last->Object().SetActive(true);
    }
  }
  currentNumber = number;
  oldCurrentNumber = number;
  reDraw = false;  // the request is met
}

void ObjectSequenceNumberDisplay::OnFrame() {
  if (numbers.empty()) return;
  if (currentNumber != oldCurrentNumber || reDraw) {
    reDraw = true;  // lets setNumber pass its "unchanged" check
    setNumber(currentNumber);
    // setNumber returns early on a number it rejects and then leaves the flag set.
    reDraw = false;
  }
}

}  // namespace KivUtils::Visual
