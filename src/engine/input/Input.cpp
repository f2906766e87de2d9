/*
 * Turns SDL events and injected ones into per-frame pointer, touch, key and text state. onSdlEvent
 * and the Inject methods only append to State::pending; frameStep, run in the Input phase, wipes
 * the last frame's short-lived flags, lets the scripted replay add its events, shows the batch to
 * the tap and applies it in order. The query methods read the result, so a new event is visible
 * only after the next frameStep. State has no lock, so everything here belongs on the main thread.
 * The custom cursor and the key name lookup sit at the end.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <unordered_set>

#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/scene/Loop.h"

namespace Engine {

void ScriptedInputStep();  // ScriptedInput.cpp
void ScriptedInputReset();

namespace {

using Pending = InputEvent;

// held lasts until a release, while down, up, keysDown, keysUp, typed, scroll and cancelled are
// wiped at the start of each frameStep. The arrays are indexed by the 0 to 2 that buttonIndex
// returns.
struct State {
  bool held[3] = {false, false, false};
  bool down[3] = {false, false, false};
  bool up[3] = {false, false, false};
  Vec2 pointer;
  Vec2 pointerAtFrameStart;
  float scroll = 0;
  // Real fingers, carried over from frame to frame. The touch made from the mouse goes into
  // reported alone, so it cannot linger here.
  std::vector<Touch> fingers;
  std::vector<Touch> reported;
  std::unordered_set<int> keysHeld, keysDown, keysUp;
  std::string typed;
  bool textEntry = false;
  bool cancelled = false;
  bool mouseAsTouch = true;
  std::vector<Pending> pending;
  Input::EventTap tap;
  bool installed = false;
  bool cursorCustom = false;
  // Owned here: Cursor::Set frees it when replacing it, and Cursor::Reset frees it for good.
  SDL_Cursor* cursor = nullptr;
};
// Built on first use, so autoInstalled can reach it during static initialisation.
State& st() {
  static State s;
  return s;
}

// Window coordinates (top-left origin) to screen pixels (bottom-left origin).
Vec2 fromWindow(float x, float y) {
  // The scale stays 1 without a window or with a zero size, which avoids dividing by zero. With a
  // 640x360 window on a 1280x720 screen, (100, 50) becomes (200, 720 - 100) = (200, 620).
  float sx = 1, sy = 1;
  if (SDL_Window* w = Window::Native()) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    if (ww > 0 && wh > 0) {
      sx = static_cast<float>(Screen::Width()) / static_cast<float>(ww);
      sy = static_cast<float>(Screen::Height()) / static_cast<float>(wh);
    }
  }
  return {x * sx, static_cast<float>(Screen::Height()) - y * sy};
}

// Extra mouse buttons give -1, and onSdlEvent drops them before they could index the three-element
// arrays.
int buttonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

void onSdlEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  State& s = st();
  Pending p;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = buttonIndex(e.button.button);
      if (b < 0) return;
      p.kind = Pending::Kind::Button;
      p.button = b;
      p.down = e.type == SDL_MOUSEBUTTONDOWN;
      p.pos = fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    }
    case SDL_MOUSEMOTION:
      p.kind = Pending::Kind::Move;
      p.pos = fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEWHEEL:
      p.kind = Pending::Kind::Scroll;
      p.steps = e.wheel.preciseY;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is dropped, so a key kept down counts as one press.
      if (e.key.repeat) return;
      p.kind = Pending::Kind::Key;
      p.key = static_cast<Key>(e.key.keysym.sym);
      p.down = e.type == SDL_KEYDOWN;
      break;
    case SDL_TEXTINPUT:
      p.kind = Pending::Kind::Text;
      // Copied into a string, because SDL's event is gone by the time frameStep reads the batch.
      p.text = e.text.text;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      p.kind = Pending::Kind::Finger;
      p.finger = e.tfinger.fingerId;
      p.phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
      // SDL gives finger positions as fractions with y pointing down: y = 0.25 on a 720-pixel-high
      // screen becomes 0.75 * 720 = 540 from the bottom.
      p.pos = {e.tfinger.x * static_cast<float>(Screen::Width()), (1 - e.tfinger.y) * static_cast<float>(Screen::Height())};
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return;
      p.kind = Pending::Kind::FocusLost;
      break;
    default:
      return;
  }
  s.pending.push_back(std::move(p));
}

// Merges one finger event into fingers, keeping a single entry per finger id: a second Began
// restarts the existing entry instead of adding another.
void applyFinger(State& s, const Pending& p) {
  auto it = std::find_if(s.fingers.begin(), s.fingers.end(), [&](const Touch& t) { return t.fingerId == p.finger; });
  if (p.phase == TouchPhase::Began) {
    if (it == s.fingers.end()) {
      s.fingers.push_back({p.finger, p.pos, {0, 0}, TouchPhase::Began});
    } else {
      it->position = p.pos;
      it->phase = TouchPhase::Began;
    }
    return;
  }
  // A move or end for a finger that is not tracked, such as one already removed after a cancel, is
  // ignored.
  if (it == s.fingers.end()) return;
  // Adds up, since several moves can arrive in one frame: x going 100, 110, 125 leaves a delta of
  // 25.
  it->deltaPosition += p.pos - it->position;
  it->position = p.pos;
  if (p.phase == TouchPhase::Moved) {
    // A finger that lands and moves within one frame still reports Began, so code waiting for the
    // start does not miss it.
    if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
  } else {
    it->phase = p.phase;
  }
}

void frameStep() {
  State& s = st();
  for (int i = 0; i < 3; ++i) s.down[i] = s.up[i] = false;
  s.keysDown.clear();
  s.keysUp.clear();
  s.typed.clear();
  s.scroll = 0;
  s.cancelled = false;
  s.pointerAtFrameStart = s.pointer;
  // Ended and cancelled touches stay readable for the frame in which they ended and are removed at
  // the start of the next.
  std::erase_if(s.fingers, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled; });
  for (Touch& t : s.fingers) {
    // SDL sends nothing for a resting finger, so Stationary is the starting point and events below
    // change it.
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }

  // Must run before pending is taken, so that scripted events apply in this same frame.
  ScriptedInputStep();

  // With the batch moved out, events injected from inside the tap wait for the next frame. The
  // clear is needed because a moved-from vector is not guaranteed to be empty.
  auto pending = std::move(s.pending);
  s.pending.clear();
  if (s.tap) s.tap(pending);
  for (const Pending& p : pending) {
    switch (p.kind) {
      case Pending::Kind::Button:
        s.pointer = p.pos;
        if (p.down) {
          // Only a change of state sets a flag, so a repeated press gives no second down. A press
          // and release in one batch set both down and up and leave held false.
          if (!s.held[p.button]) s.down[p.button] = true;
          s.held[p.button] = true;
        } else {
          if (s.held[p.button]) s.up[p.button] = true;
          s.held[p.button] = false;
        }
        break;
      case Pending::Kind::Move: s.pointer = p.pos; break;
      case Pending::Kind::Key: {
        int k = static_cast<int>(p.key);
        if (p.down) {
          // insert tells whether the key was new and erase below whether it was held, so duplicate
          // presses and stray releases change nothing.
          if (s.keysHeld.insert(k).second) s.keysDown.insert(k);
        } else if (s.keysHeld.erase(k)) {
          s.keysUp.insert(k);
        }
        break;
      }
      case Pending::Kind::Text:
        // Text that arrives while entry is off is dropped, not kept for later.
        if (s.textEntry) s.typed += p.text;
        break;
      case Pending::Kind::Scroll: s.scroll += p.steps; break;
      case Pending::Kind::Finger: applyFinger(s, p); break;
      case Pending::Kind::FocusLost:
        // Releases that happen while another window has focus never arrive: end everything now.
        s.cancelled = true;
        for (Touch& t : s.fingers) t.phase = TouchPhase::Cancelled;
        for (int b = 0; b < 3; ++b) {
          if (s.held[b]) s.up[b] = true;
          s.held[b] = false;
        }
        // keysUp has to be filled before keysHeld is cleared, or the releases would go unreported.
        for (int k : s.keysHeld) s.keysUp.insert(k);
        s.keysHeld.clear();
        break;
    }
  }

  s.reported = s.fingers;
  // The mouse counts as a touch only while no real finger is tracked, so mouse events that SDL
  // derives from touches are not counted twice. Testing up[0] keeps the touch present in the frame
  // of the release.
  if (s.mouseAsTouch && s.fingers.empty() && (s.held[0] || s.down[0] || s.up[0])) {
    Touch t;
    t.fingerId = -1;
    t.position = s.pointer;
    t.deltaPosition = s.pointer - s.pointerAtFrameStart;
    if (s.down[0]) t.phase = TouchPhase::Began;
    else if (s.up[0]) t.phase = TouchPhase::Ended;
    else t.phase = (t.deltaPosition.x != 0 || t.deltaPosition.y != 0) ? TouchPhase::Moved : TouchPhase::Stationary;
    s.reported.push_back(t);
  }
}

bool validButton(int b) { return b >= 0 && b < 3; }

// The initialiser calls Install during static initialisation, so no explicit call is needed.
const bool autoInstalled = [] {
  Input::Install();
  return true;
}();

}  // namespace

void Input::Install() {
  State& s = st();
  // A second hook would queue every SDL event twice.
  if (s.installed) return;
  s.installed = true;
  Window::AddEventHook(&onSdlEvent);
  // After the window's event pump (order -100), before everything else of the frame.
  Loop::AddSystem(LoopPhase::Input, "input", [] { frameStep(); }, -90);
}

void Input::Reset() {
  State& s = st();
  // The event hook is not removed here, so installed must survive or a later Install would add
  // another. The cursor pointer survives because it still has to be freed. The tap, text entry and
  // pending events are dropped.
  bool installed = s.installed, asTouch = s.mouseAsTouch;
  SDL_Cursor* cursor = s.cursor;
  bool custom = s.cursorCustom;
  s = State{};
  s.installed = installed;
  s.mouseAsTouch = asTouch;
  s.cursor = cursor;
  s.cursorCustom = custom;
  ScriptedInputReset();
}

void Input::SetEventTap(EventTap tap) { st().tap = std::move(tap); }

bool Input::ButtonDown(int b) { return validButton(b) && st().down[b]; }
bool Input::ButtonUp(int b) { return validButton(b) && st().up[b]; }
bool Input::ButtonHeld(int b) { return validButton(b) && st().held[b]; }
Vec3 Input::PointerPosition() { return {st().pointer.x, st().pointer.y, 0}; }
float Input::ScrollDelta() { return st().scroll; }

int Input::TouchCount() { return static_cast<int>(st().reported.size()); }
// An index out of range gives a default touch, which looks like finger 0 in phase Began, so check
// TouchCount first. A reference to a real touch holds only until the next frameStep rebuilds the
// list.
const Touch& Input::GetTouch(int index) {
  static const Touch none{};
  auto& r = st().reported;
  return index >= 0 && index < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(index)] : none;
}
const std::vector<Touch>& Input::Touches() { return st().reported; }
void Input::SetMouseActsAsTouch(bool on) { st().mouseAsTouch = on; }

bool Input::KeyDown(Key k) { return st().keysDown.count(static_cast<int>(k)) != 0; }
bool Input::KeyUp(Key k) { return st().keysUp.count(static_cast<int>(k)) != 0; }
bool Input::KeyHeld(Key k) { return st().keysHeld.count(static_cast<int>(k)) != 0; }
bool Input::PointerCancelled() { return st().cancelled; }
bool Input::BackKeyDown() { return KeyDown(Key::Escape) || KeyDown(Key::Back); }

const std::string& Input::TypedText() { return st().typed; }
void Input::StartTextEntry() {
  // Set even without a window, so injected text is accepted there too.
  st().textEntry = true;
  if (Window::IsOpen()) SDL_StartTextInput();
}
void Input::StopTextEntry() {
  st().textEntry = false;
  if (Window::IsOpen()) SDL_StopTextInput();
}
bool Input::IsTextEntryOn() { return st().textEntry; }

void Input::InjectButton(int button, bool down, Vec2 screen) {
  // frameStep uses the button as an array index without a check, so a bad one has to stop here.
  if (!validButton(button)) return;
  Pending p;
  p.kind = Pending::Kind::Button;
  p.button = button;
  p.down = down;
  p.pos = screen;
  st().pending.push_back(p);
}
void Input::InjectMove(Vec2 screen) {
  Pending p;
  p.kind = Pending::Kind::Move;
  p.pos = screen;
  st().pending.push_back(p);
}
void Input::InjectKey(Key key, bool down) {
  Pending p;
  p.kind = Pending::Kind::Key;
  p.key = key;
  p.down = down;
  st().pending.push_back(p);
}
void Input::InjectText(std::string utf8) {
  Pending p;
  p.kind = Pending::Kind::Text;
  p.text = std::move(utf8);
  st().pending.push_back(std::move(p));
}
void Input::InjectScroll(float steps) {
  Pending p;
  p.kind = Pending::Kind::Scroll;
  p.steps = steps;
  st().pending.push_back(p);
}
void Input::InjectFocusLost() {
  Pending p;
  p.kind = Pending::Kind::FocusLost;
  st().pending.push_back(p);
}

void Input::InjectTouch(std::int64_t fingerId, TouchPhase phase, Vec2 screen) {
  Pending p;
  p.kind = Pending::Kind::Finger;
  p.finger = fingerId;
  p.phase = phase;
  p.pos = screen;
  st().pending.push_back(p);
}

bool Cursor::Set(const std::shared_ptr<Texture>& texture, Vec2 hotspot, CursorMode) {
  // No picture means the default cursor, and that counts as success.
  if (!texture || !texture->Surface()) {
    Reset();
    return true;
  }
  State& s = st();
  if (!Window::IsOpen()) return false;
  SDL_Cursor* c = SDL_CreateColorCursor(const_cast<SDL_Surface*>(texture->Surface()), static_cast<int>(hotspot.x),
                                        static_cast<int>(hotspot.y));
  if (!c) {
    Log::Warning(std::string("INPUT: cannot make a cursor: ") + SDL_GetError());
    return false;
  }
  SDL_SetCursor(c);
  // The old cursor is freed only once the new one is active; a failure above leaves the old one in
  // use.
  if (s.cursor) SDL_FreeCursor(s.cursor);
  s.cursor = c;
  s.cursorCustom = true;
  return true;
}

void Cursor::Reset() {
  State& s = st();
  if (Window::IsOpen()) SDL_SetCursor(SDL_GetDefaultCursor());
  if (s.cursor) SDL_FreeCursor(s.cursor);
  s.cursor = nullptr;
  s.cursorCustom = false;
}

bool Cursor::IsCustom() { return st().cursorCustom; }

// A key without a name gives its number as text, which KeyFromName does not parse back.
std::string KeyName(Key key) {
  for (auto& [n, v] : EnumEntries(static_cast<Key*>(nullptr)))
    if (v == key) return n;
  return std::to_string(static_cast<int>(key));
}

// The match is exact, including case, and out is left untouched when no name fits.
bool KeyFromName(const std::string& name, Key& out) {
  for (auto& [n, v] : EnumEntries(static_cast<Key*>(nullptr))) {
    if (name == n) {
      out = v;
      return true;
    }
  }
  return false;
}

}  // namespace Engine
