/*
 * Turns pointer calls and frame hooks into control state, events and the look of linked objects.
 * Setters that notify first bring the input into its legal form, compare it with the stored value,
 * and raise the event after storing, so handlers read the new state and repeats stay silent. In
 * the late frame the slider and text field push their state to their linked rectangles and labels,
 * which also picks up fields written directly. Scroll views keep no scroll value of their own: the
 * content's anchoredPosition is the state.
 */
#include "engine/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

KIV_COMPONENT(UiButton);
KIV_COMPONENT(UiToggle);
KIV_COMPONENT(UiSlider);
KIV_COMPONENT(UiTextField);
KIV_COMPONENT(UiScrollView);

Color UiSelectable::CurrentTint() const {
  // The order is the priority: disabled beats pressed, and pressed beats hovered, since a pressed
  // control is usually hovered too.
  if (!interactable) return disabledColor;
  if (pressed_) return pressedColor;
  if (hovered_) return highlightedColor;
  return normalColor;
}

// Overrides must call this, as the slider and text field do, or their tint stops following the
// state.
void UiSelectable::OnLateFrame() {
  UiGraphic* g = targetGraphic.Get();
  if (!g) g = Get<UiGraphic>();
  if (g) g->stateTint = CurrentTint();
}

void UiButton::Click() {
  if (IsInteractable()) onClick.Raise();
}

void UiToggle::OnStart() {
  // Matches the check mark to the loaded isOn without raising an event.
  if (SceneObject* g = graphic.Get()) g->SetActive(isOn);
}

void UiToggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  if (SceneObject* g = graphic.Get()) g->SetActive(on);
}

void UiToggle::SetIsOn(bool on) {
  if (on == isOn) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Raise(on);
}

void UiToggle::PointerClick(Vec2) {
  if (IsInteractable()) SetIsOn(!isOn);
}

float UiSlider::clampValue(float v) const {
  // std::clamp needs its bounds in order, and minValue may be the larger one for a reversed
  // slider.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void UiSlider::SetValueWithoutNotify(float v) {
  value = clampValue(v);
  place();
}

void UiSlider::SetValue(float v) {
  float c = clampValue(v);
  // Compared after clamping, so pushing past the end is silent: with range 0 to 1 and value 1,
  // SetValue(5) raises nothing.
  if (c == value) return;
  value = c;
  place();
  onValueChanged.Raise(value);
}

float UiSlider::NormalizedValue() const {
  // Avoids dividing by zero. Reversed ranges need no special case: min 10, max 0 and value 7.5
  // give -2.5 / -10 = 0.25.
  if (maxValue == minValue) return 0;
  return Clamp01((value - minValue) / (maxValue - minValue));
}

void UiSlider::SetNormalizedValue(float t) { SetValue(Lerp(minValue, maxValue, Clamp01(t))); }

void UiSlider::dragTo(Vec2 screen) {
  if (!IsInteractable()) return;
  Canvas* c = Canvas::Of(Object());
  if (!c) return;
  // The track is the fill's parent when there is a fill, else the slider itself.
  const SceneObject* track = &Object();
  // The fill itself cannot be measured, because place() resizes it as the value changes.
  if (UiRect* f = fillRect.Get(); f && f->Object().Parent()) track = f->Object().Parent();
  Rect r = c->ElementScreenRect(*track);
  if (r.width <= 0) return;
  // A track 200 pixels wide starting at x = 100 with the pointer at 150 gives 0.25; positions
  // beyond the ends are clamped.
  SetNormalizedValue((screen.x - r.x) / r.width);
}

// Moves the x anchors and leaves the vertical layout alone. At 0.25 the fill spans 0 to 0.25 of
// its parent, while the handle has both anchors at 0.25 and so keeps its sizeDelta width.
void UiSlider::place() {
  float t = NormalizedValue();
  if (UiRect* f = fillRect.Get()) {
    f->anchorMin.x = 0;
    f->anchorMax.x = t;
  }
  if (UiRect* h = handleRect.Get()) h->anchorMin.x = h->anchorMax.x = t;
}

void UiSlider::OnStart() {
  value = clampValue(value);
  place();
}

void UiSlider::OnLateFrame() {
  UiSelectable::OnLateFrame();
  place();
}

namespace {
std::size_t utf8Length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
void popUtf8(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    // Stops once the lead byte is gone, so a multi-byte character is removed whole.
    if ((c & 0xC0) != 0x80) break;
  }
}
}  // namespace

std::string UiTextField::filter(const std::string& t) const {
  std::string out;
  if (contentType == TextFieldContent::IntegerNumber) {
    for (char ch : t) {
      if (ch >= '0' && ch <= '9') out += ch;
      else if (ch == '-' && out.empty()) out += ch;
    }
  } else {
    for (char ch : t)
      if (ch != '\n' && ch != '\r') out += ch;
  }
  if (characterLimit > 0)
    while (utf8Length(out) > static_cast<std::size_t>(characterLimit)) popUtf8(out);
  return out;
}

void UiTextField::SetTextWithoutNotify(const std::string& t) { text = filter(t); }

void UiTextField::SetText(const std::string& t) {
  std::string f = filter(t);
  if (f == text) return;
  text = f;
  onValueChanged.Raise(text);
}

void UiTextField::Focus() {
  // Together with the check in EndEdit, focused_ keeps the calls that start and stop text entry
  // paired.
  if (!IsInteractable() || focused_) return;
  focused_ = true;
  Input::StartTextEntry();
}

void UiTextField::EndEdit() {
  if (!focused_) return;
  // Cleared before the event, so a handler that calls EndEdit again returns at once.
  focused_ = false;
  Input::StopTextEntry();
  onEndEdit.Raise(text);
}

void UiTextField::OnFrame() {
  if (!focused_) return;
  // Typing goes to the end and the whole text is filtered again. At limit 3, "abc" plus "d" is cut
  // back to "abc", which equals the old text and raises nothing.
  if (!Input::TypedText().empty()) SetText(text + Input::TypedText());
  if (Input::KeyDown(Key::Backspace) && !text.empty()) {
    // Works on a copy, since SetText compares with text and would see no change if it were
    // shortened in place.
    std::string t = text;
    popUtf8(t);
    SetText(t);
  }
  // Comes last, so onEndEdit includes what was typed in this same frame.
  if (Input::KeyDown(Key::Return) || Input::KeyDown(Key::KeypadEnter) || Input::BackKeyDown()) EndEdit();
}

void UiTextField::OnLateFrame() {
  UiSelectable::OnLateFrame();
  if (TextLabel* l = textComponent.Get()) l->text = text;
  if (SceneObject* p = placeholder.Get()) p->SetActive(text.empty() && !focused_);
}

void UiTextField::OnDisabled() {
  // Disabling drops the focus without raising onEndEdit.
  if (focused_) {
    focused_ = false;
    Input::StopTextEntry();
  }
}

Vec2 UiScrollView::NormalizedPosition() const {
  UiRect* c = content.Get();
  if (!c) return {0, 0};
  Vec2 vs = viewport ? viewport->Size() : (Get<UiRect>() ? Get<UiRect>()->Size() : Vec2{0, 0});
  Vec2 cs = c->Size();
  float rx = std::max(0.0f, cs.x - vs.x), ry = std::max(0.0f, cs.y - vs.y);
  // The range is how far the content exceeds the viewport: 1000 in 400 leaves 600, so y = 150 is
  // 0.25. The result may lie outside 0…1; x is negated because content moves left to show its
  // right side.
  return {rx > 0 ? -c->anchoredPosition.x / rx : 0, ry > 0 ? c->anchoredPosition.y / ry : 0};
}

void UiScrollView::SetNormalizedPosition(Vec2 p) {
  UiRect* c = content.Get();
  if (!c) return;
  Vec2 vs = viewport ? viewport->Size() : (Get<UiRect>() ? Get<UiRect>()->Size() : Vec2{0, 0});
  Vec2 cs = c->Size();
  // Content that fits has range 0 and is put back at 0. An axis that is switched off keeps its
  // position.
  if (horizontal) c->anchoredPosition.x = -Clamp01(p.x) * std::max(0.0f, cs.x - vs.x);
  if (vertical) c->anchoredPosition.y = Clamp01(p.y) * std::max(0.0f, cs.y - vs.y);
}

// Not a no-op: reading is unclamped and writing clamps. With range 600, y = 700 reads as about
// 1.17 and is written back as 600.
void UiScrollView::clamp() { SetNormalizedPosition(NormalizedPosition()); }

void UiScrollView::ScrollBy(Vec2 d) {
  UiRect* c = content.Get();
  if (!c || !IsInteractable()) return;
  if (horizontal) c->anchoredPosition.x += d.x;
  if (vertical) c->anchoredPosition.y += d.y;
  clamp();
}

void UiScrollView::PointerDrag(Vec2 screen) {
  Canvas* cv = Canvas::Of(Object());
  float s = cv ? cv->ScaleFactor() : 1;
  // Pixels become canvas units, so the content keeps pace with the pointer: 30 pixels at scale 2
  // move it 15 units. PointerDown must have set last_ first.
  Vec2 d = (screen - last_) / (s > 0 ? s : 1);
  last_ = screen;
  ScrollBy(d);
}

}  // namespace Engine
