/*
 * Polls the input once per frame and turns it into events and a pressed table that isPressed
 * answers from. Watched keys are checked first, then mapped sources, both through check, which
 * stores and raises under the reported key. A mapped key must be watched before addMap accepts it.
 */
#include "events/KeyboardEventSystem.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/Fields.h"

namespace KivUtils::Events {

using Engine::Input;
using Engine::Log;

KeyboardEventSystem* KeyboardEventSystem::getInstance() {
  if (!instance) instance = Engine::World::Create("KEYBOARD_EVENT_SYSTEM")->Add<KeyboardEventSystem>();
  return instance;
}

void KeyboardEventSystem::reset() {
  if (!instance) return;
  KeyboardEventSystem* old = instance;
  // Cleared before the object is destroyed, so getInstance can make a new system at once.
  instance = nullptr;
  old->KeyBoardEvent.Clear();
  Engine::Destroy(&old->Object());
}

void KeyboardEventSystem::OnDestroyed() {
  KeyBoardEvent.Clear();
  // After reset a newer system may be registered; the test keeps the old one from clearing it.
  if (instance == this) instance = nullptr;
}

void KeyboardEventSystem::addKey(Engine::Key keyCode) {
  if (std::find(keysToCheck.begin(), keysToCheck.end(), keyCode) != keysToCheck.end())
    throw std::invalid_argument("The key " + Engine::EnumName(keyCode) + " is already monitored");
  keysToCheck.push_back(keyCode);
  _isPressed[keyCode] = false;
}

// A duplicate throws part-way, and the keys before it stay added.
void KeyboardEventSystem::addKey(const std::vector<Engine::Key>& keyCodes) {
  for (Engine::Key k : keyCodes) addKey(k);
}

void KeyboardEventSystem::addAllKeys() {
  for (const auto& [name, key] : EnumEntries(static_cast<Engine::Key*>(nullptr))) {
    if (key == Engine::Key::None || std::find(keysToCheck.begin(), keysToCheck.end(), key) != keysToCheck.end()) continue;
    addKey(key);
  }
}

void KeyboardEventSystem::removeKey(Engine::Key keyCode) {
  std::erase(keysToCheck, keyCode);
  _isPressed.erase(keyCode);
}

void KeyboardEventSystem::addMap(Engine::Key originalKey, Engine::Key mappedKey) {
  const bool originalMonitored = std::find(keysToCheck.begin(), keysToCheck.end(), originalKey) != keysToCheck.end();
  const bool mappedMonitored = std::find(keysToCheck.begin(), keysToCheck.end(), mappedKey) != keysToCheck.end();
  if (originalMonitored) Log::Warning("Mapping unsuccessfull, original key is akready monitored.");
  if (!mappedMonitored) {
    Log::Warning("Mapping unsuccessfull, mapped key is not monitored");
    return;
  }
  map.emplace_back(mappedKey, originalKey);
}

void KeyboardEventSystem::removeMap(Engine::Key mappedKey) {
  std::erase_if(map, [mappedKey](const auto& m) { return m.first == mappedKey; });
}

// Mappings are searched first: after addMap(B, A), isPressed(B) returns the state of A. Among
// several mappings of one source the first added wins.
bool KeyboardEventSystem::isPressed(Engine::Key keyCode) {
  for (const auto& [mapped, source] : map)
    if (source == keyCode) return _isPressed[mapped];
  if (auto it = _isPressed.find(keyCode); it != _isPressed.end()) return it->second;
  Log::Warning("You are trying to check that status of:" + Engine::EnumName(keyCode) +
               " but this key is not being monitored!");
  return false;
}

// The state is stored before the event goes out, so a handler calling isPressed sees the new
// value. Down comes before up: a key doing both within a frame ends as not pressed.
void KeyboardEventSystem::check(Engine::Key physical, Engine::Key reported) {
  if (Input::KeyDown(physical)) {
    _isPressed[reported] = true;
    dispatch(KeyboardEventType::DOWN, reported);
  }
  if (Input::KeyUp(physical)) {
    _isPressed[reported] = false;
    dispatch(KeyboardEventType::UP, reported);
  }
  if (Input::KeyHeld(physical)) dispatch(KeyboardEventType::PRESSED, reported);
}

void KeyboardEventSystem::OnFrame() {
  // Copies: handlers may add or remove keys.
  auto keys = keysToCheck;
  for (Engine::Key k : keys) check(k, k);
  // Taken after the key loop, so a mapping added by a key handler already counts this frame, while
  // an added key waits for the next.
  auto maps = map;
  for (const auto& [mapped, source] : maps) check(source, mapped);
}

}  // namespace KivUtils::Events
