#pragma once
#include <string>

#include "engine/core/Handle.h"
#include "engine/events/Event.h"
#include "engine/text/TextLabel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"

namespace Engine {

// Common to pointer-driven controls: interactable flag and the tint of the target graphic per
// state (normal, hovered, pressed, disabled).
class UiSelectable : public Component {
 public:
  bool interactable = true;
  Handle<UiGraphic> targetGraphic;  // the graphic on the same object when empty
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  static void Describe(Fields<UiSelectable>& f) {
    f("interactable", &UiSelectable::interactable)("targetGraphic", &UiSelectable::targetGraphic)(
        "normalColor", &UiSelectable::normalColor)("highlightedColor", &UiSelectable::highlightedColor)(
        "pressedColor", &UiSelectable::pressedColor)("disabledColor", &UiSelectable::disabledColor);
  }

  bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
  bool IsPressed() const { return pressed_; }
  bool IsHovered() const { return hovered_; }
  Color CurrentTint() const;

  // Pointer calls from the UI's event step (screen pixels).
  virtual void PointerDown(Vec2) {}
  virtual void PointerDrag(Vec2) {}
  virtual void PointerUp(Vec2, bool /*over*/) {}
  virtual void PointerClick(Vec2) {}

 protected:
  void OnLateFrame() override;  // keeps the target's tint in step

 private:
  friend class UiEvents;
  bool pressed_ = false;
  bool hovered_ = false;
};

class UiButton : public UiSelectable {
 public:
  Event<> onClick;
  static void Describe(Fields<UiButton>& f) { f.Inherit<UiSelectable>(); }
  // Raises onClick when interactable, as a tap would.
  void Click();
  void PointerClick(Vec2) override { Click(); }
};

// A check box: tapping flips isOn; `graphic` (the check mark) shows while on.
class UiToggle : public UiSelectable {
 public:
  bool isOn = true;
  Handle<SceneObject> graphic;
  Event<bool> onValueChanged;

  static void Describe(Fields<UiToggle>& f) {
    f.Inherit<UiSelectable>()("isOn", &UiToggle::isOn)("graphic", &UiToggle::graphic);
  }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void PointerClick(Vec2) override;

 protected:
  void OnStart() override;
};

// A value between minValue and maxValue (whole numbers when asked), set by dragging along the
// slider. fillRect stretches from the left to the value, handleRect sits at it.
class UiSlider : public UiSelectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  float value = 0;
  Handle<UiRect> fillRect;
  Handle<UiRect> handleRect;
  Event<float> onValueChanged;

  static void Describe(Fields<UiSlider>& f) {
    f.Inherit<UiSelectable>()("minValue", &UiSlider::minValue)("maxValue", &UiSlider::maxValue)(
        "wholeNumbers", &UiSlider::wholeNumbers)("value", &UiSlider::value)("fillRect", &UiSlider::fillRect)(
        "handleRect", &UiSlider::handleRect);
  }

  float Value() const { return value; }
  void SetValue(float v);               // clamps, rounds when wholeNumbers, raises on change
  void SetValueWithoutNotify(float v);
  float NormalizedValue() const;
  void SetNormalizedValue(float t);
  void PointerDown(Vec2 screen) override { dragTo(screen); }
  void PointerDrag(Vec2 screen) override { dragTo(screen); }

 protected:
  void OnStart() override;
  void OnLateFrame() override;

 private:
  float clampValue(float v) const;
  void dragTo(Vec2 screen);
  void place();
};

enum class TextFieldContent { Standard, IntegerNumber };
inline constexpr auto EnumEntries(TextFieldContent*) {
  return std::array{std::pair{"Standard", TextFieldContent::Standard},
                    std::pair{"IntegerNumber", TextFieldContent::IntegerNumber}};
}

// A one-line text entry. Tapping it starts keyboard entry (SDL text input); Return, the back key
// or a tap elsewhere ends it and raises onEndEdit with the text. IntegerNumber takes digits and a
// leading minus only; characterLimit (0: none) counts characters, not bytes.
class UiTextField : public UiSelectable {
 public:
  std::string text;
  TextFieldContent contentType = TextFieldContent::Standard;
  int characterLimit = 0;
  Handle<TextLabel> textComponent;
  Handle<SceneObject> placeholder;  // shown while the text is empty
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  static void Describe(Fields<UiTextField>& f) {
    f.Inherit<UiSelectable>()("text", &UiTextField::text)("contentType", &UiTextField::contentType)(
        "characterLimit", &UiTextField::characterLimit)("textComponent", &UiTextField::textComponent)(
        "placeholder", &UiTextField::placeholder);
  }

  void SetText(const std::string& t);  // filtered and cut to the limit; raises onValueChanged
  void SetTextWithoutNotify(const std::string& t);
  bool IsFocused() const { return focused_; }
  void Focus();
  void EndEdit();
  void PointerClick(Vec2) override { Focus(); }

 protected:
  void OnFrame() override;
  void OnLateFrame() override;
  void OnDisabled() override;

 private:
  std::string filter(const std::string& t) const;
  bool focused_ = false;
};

// A viewport showing part of a larger content rectangle, dragged (or wheeled) to scroll; what
// lies outside the viewport is clipped.
class UiScrollView : public UiSelectable {
 public:
  Handle<UiRect> content;
  Handle<UiRect> viewport;  // this object's rectangle when empty
  bool horizontal = false;
  bool vertical = true;
  float wheelStep = 60;  // canvas units per wheel step

  static void Describe(Fields<UiScrollView>& f) {
    f.Inherit<UiSelectable>()("content", &UiScrollView::content)("viewport", &UiScrollView::viewport)(
        "horizontal", &UiScrollView::horizontal)("vertical", &UiScrollView::vertical)(
        "wheelStep", &UiScrollView::wheelStep);
  }

  // 0…1 of the scrollable range (0 top/left).
  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  void ScrollBy(Vec2 canvasUnits);
  void PointerDown(Vec2 screen) override { last_ = screen; }
  void PointerDrag(Vec2 screen) override;

 private:
  Vec2 last_;
  void clamp();
};

}  // namespace Engine
