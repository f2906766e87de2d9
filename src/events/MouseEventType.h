/*
 * Gives pointer input and the components that react to it a common vocabulary: the kinds of event,
 * a per-frame snapshot of buttons and position that can be built from the mouse or from one touch,
 * and an abstract receiver. The receiver couples event dispatch with an entered flag that its
 * caller can both read and set.
 */
#pragma once
#include <array>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace KivUtils::Events {

enum class MouseEventType { CLICK = 0, DOUBLE_CLICK = 1, OVER = 2, ENTER = 3, DOWN = 4, PRESSED = 5, UP = 6, EXIT = 7 };
// The parameter is unnamed and only selects this overload by enum type. Nothing derives the list
// from the enum, so a new enumerator needs its own pair here.
inline constexpr auto EnumEntries(MouseEventType*) {
  return std::array{std::pair{"CLICK", MouseEventType::CLICK},     std::pair{"DOUBLE_CLICK", MouseEventType::DOUBLE_CLICK},
                    std::pair{"OVER", MouseEventType::OVER},       std::pair{"ENTER", MouseEventType::ENTER},
                    std::pair{"DOWN", MouseEventType::DOWN},       std::pair{"PRESSED", MouseEventType::PRESSED},
                    std::pair{"UP", MouseEventType::UP},           std::pair{"EXIT", MouseEventType::EXIT}};
}

// One frame's pointer state: released (Up), pressed (Down) this frame, or held (Pressed).
struct MouseState {
  bool Button0Up = false, Button1Up = false, Button2Up = false;
  bool Button0Down = false, Button1Down = false, Button2Down = false;
  bool Button0Pressed = false, Button1Pressed = false, Button2Pressed = false;
  Engine::Vec3 Position;  // screen pixels
  bool IsTouch = false;

  static MouseState CreateFromInput();
  static MouseState CreateFromTouch(const Engine::Touch& touch);
};

// What the pointer processor needs of every pointer-event component.
class IMouseEventSystem {
 public:
  virtual ~IMouseEventSystem() = default;
  virtual bool entered() const = 0;
  virtual void entered(bool value) = 0;
  virtual bool canProces() const = 0;
  virtual void dispatchMouse(MouseEventType type) = 0;
};

}  // namespace KivUtils::Events
