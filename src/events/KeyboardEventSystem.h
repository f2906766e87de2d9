#pragma once
#include <array>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/input/Key.h"

namespace KivUtils::Events {

enum class KeyboardEventType { UP = 0, DOWN = 1, PRESSED = 2 };
inline constexpr auto EnumEntries(KeyboardEventType*) {
  return std::array{std::pair{"UP", KeyboardEventType::UP}, std::pair{"DOWN", KeyboardEventType::DOWN},
                    std::pair{"PRESSED", KeyboardEventType::PRESSED}};
}

// Watches chosen keys each frame and raises DOWN, PRESSED (every frame held, the first included)
// and UP for them; a physical key can report as another, monitored key.
class KeyboardEventSystem : public Engine::Component {
 public:
  using KeyboardDelegate = void(KeyboardEventType, Engine::Key);
  Engine::Event<KeyboardEventType, Engine::Key> KeyBoardEvent;

  // Made on first use on the scene object "KEYBOARD_EVENT_SYSTEM" of the current scene.
  static KeyboardEventSystem* getInstance();
  // Ends the system now: the next getInstance makes a fresh one.
  static void reset();

  // Adding a key that is already monitored throws std::invalid_argument.
  void addKey(Engine::Key keyCode);
  void addKey(const std::vector<Engine::Key>& keyCodes);
  void addAllKeys();  // every key the platform knows that is not monitored yet
  void removeKey(Engine::Key keyCode);
  void addMap(Engine::Key originalKey, Engine::Key mappedKey);
  void removeMap(Engine::Key mappedKey);
  bool isPressed(Engine::Key keyCode);

  void dispatchKeyUp(Engine::Key keyCode) { dispatch(KeyboardEventType::UP, keyCode); }
  void dispatchKeyDown(Engine::Key keyCode) { dispatch(KeyboardEventType::DOWN, keyCode); }
  void dispatchPressed(Engine::Key keyCode) { dispatch(KeyboardEventType::PRESSED, keyCode); }

 protected:
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void dispatch(KeyboardEventType type, Engine::Key key) { KeyBoardEvent.Raise(type, key); }
  void check(Engine::Key physical, Engine::Key reported);

  std::map<Engine::Key, bool> _isPressed;
  std::vector<std::pair<Engine::Key, Engine::Key>> map;  // (mapped key, source key), in the order added
  std::vector<Engine::Key> keysToCheck;
  static inline KeyboardEventSystem* instance = nullptr;
};

}  // namespace KivUtils::Events
