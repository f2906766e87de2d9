#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace Engine {

class Texture;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One platform or injected event as the input layer applies it at the start of a frame.
struct InputEvent {
  enum class Kind { Button, Move, Key, Text, Scroll, Finger, FocusLost } kind = Kind::Move;
  int button = 0;
  bool down = false;
  Vec2 pos;
  Key key = Key::None;
  std::string text;
  float steps = 0;
  std::int64_t finger = 0;
  TouchPhase phase = TouchPhase::Began;
};

struct Touch {
  std::int64_t fingerId = 0;
  Vec2 position;       // screen pixels, origin bottom-left, y up
  Vec2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// Pointer, touch and key state of the current frame, gathered in the Input phase from SDL's
// events and from injected events (scripted input, tests). "Down" and "up" hold for the one frame
// in which the change happened; "held" while the button or key stays down. Buttons: 0 left (and
// the primary touch), 1 right, 2 middle. Positions are screen pixels from the bottom-left.
class Input {
 public:
  static bool ButtonDown(int button);
  static bool ButtonUp(int button);
  static bool ButtonHeld(int button);
  static Vec3 PointerPosition();
  static float ScrollDelta();  // wheel steps this frame, positive away from the user

  // Real finger touches; with MouseActsAsTouch (on by default) a pressed mouse button 0 also
  // reports as one touch, so desktop mice drive touch-only code.
  static int TouchCount();
  static const Touch& GetTouch(int index);
  static const std::vector<Touch>& Touches();
  static void SetMouseActsAsTouch(bool on);

  static bool KeyDown(Key key);
  static bool KeyUp(Key key);
  static bool KeyHeld(Key key);
  // The back key: Escape on desktops, the system back key on phones.
  static bool BackKeyDown();

  // Text typed this frame while text entry is on (UTF-8).
  static const std::string& TypedText();
  static void StartTextEntry();
  static void StopTextEntry();
  static bool IsTextEntryOn();

  // Events that act as if they came from the platform, applied at the next Input phase in order.
  static void InjectButton(int button, bool down, Vec2 screen);
  static void InjectMove(Vec2 screen);
  static void InjectKey(Key key, bool down);
  static void InjectText(std::string utf8);
  static void InjectScroll(float steps);
  static void InjectTouch(std::int64_t fingerId, TouchPhase phase, Vec2 screen);
  // Sees the events of each frame, in order, before they are applied, and may change them
  // (recording and replaying a session); an empty function removes it.
  using EventTap = std::function<void(std::vector<InputEvent>& events)>;
  static void SetEventTap(EventTap tap);
  // True in the frame in which presses were cut off (focus lost): their releases are no taps.
  static bool PointerCancelled();
  // The window lost focus: touches are cancelled, held buttons and keys released.
  static void InjectFocusLost();

  // Adds the Input-phase system (done when the module loads; idempotent).
  static void Install();
  // Forgets all state and pending events.
  static void Reset();
};

enum class CursorMode { Auto, ForceSoftware };

// The pointer cursor picture.
class Cursor {
 public:
  // Null texture resets to the platform default. false when the platform refuses the picture.
  static bool Set(const std::shared_ptr<Texture>& texture, Vec2 hotspot, CursorMode mode = CursorMode::Auto);
  static void Reset();
  static bool IsCustom();
};

// Replays a timed list of pointer and key events, deterministically on a fixed-step clock:
//   {"events": [
//     {"at": 0.5, "tap": [640, 360]},          screen pixels from the bottom-left
//     {"at": 0.8, "tapN": [0.5, 0.5]},         fractions of the screen
//     {"at": 1.0, "down": [x, y]}, {"at": 1.1, "move": [x, y]}, {"at": 1.2, "up": [x, y]},
//     {"at": 2.0, "key": "Escape"},            press now, release next frame
//     {"at": 2.1, "keyDown": "A"}, {"at": 2.3, "keyUp": "A"},
//     {"at": 2.5, "text": "12"},
//     {"at": 3.0, "screenshot": "menu.png"},   into the screenshot folder
//     {"at": 4.0, "quit": true}]}
// "at" is game seconds from the start of the replay. A tap presses in one frame and releases
// in the next.
class ScriptedInput {
 public:
  static bool LoadText(const std::string& json, std::string* error = nullptr);
  static bool LoadFile(const std::filesystem::path& path, std::string* error = nullptr);
  static bool IsRunning();
  static void Stop();
  static void SetScreenshotFolder(std::filesystem::path folder);
};

}  // namespace Engine
