/*
 * Turns clicks on the key objects into MathKeyPressed events. OnStart collects the special keys
 * that are assigned and subscribes KeyEvent to the mouse events of those and the digit keys;
 * KeyEvent then finds the clicked object again by comparing pointers.
 */
#include "math_util/MathKeyboard.h"

#include "engine/scene/ComponentRegistry.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(KivUtils::MathUtil::MathKeyboard);

namespace KivUtils::MathUtil {

void MathKeyboard::OnStart() {
  specialKeys.clear();
  for (auto [key, type] : {std::pair{DeleteKey, MathKeyType::DELETE}, std::pair{AddKey, MathKeyType::ADD},
                           std::pair{SubKey, MathKeyType::SUBTRACT}, std::pair{MultiplyKey, MathKeyType::MULTIPLY},
                           std::pair{DivideKey, MathKeyType::DIVIDE}, std::pair{EqualKey, MathKeyType::EQUAL}})
    if (key) specialKeys.emplace_back(key, type);
  auto wire = [this](Engine::SceneObject* key) {
    key->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<MathKeyboard>(this),
                                                                     &MathKeyboard::KeyEvent);
  };
  for (auto& [key, type] : specialKeys) wire(key.Get());
  // Empty slots are skipped but stay in the list, because a key's index is the digit it types.
  for (auto& key : numberKeys)
    if (key) wire(key.Get());
}

void MathKeyboard::KeyEvent(Engine::SceneObject* key, Events::MouseEventType type) {
  if (type != Events::MouseEventType::CLICK || !key) return;
  // Digit keys are searched first, so an object assigned as both a digit and a special key reports
  // NUMBER.
  for (std::size_t k = 0; k < numberKeys.size(); ++k)
    if (numberKeys[k].Get() == key) {
      MathKeyPressed.Raise(MathKeyType::NUMBER, static_cast<int>(k), key);
      return;
    }
  for (auto& [special, keyType] : specialKeys)
    if (special.Get() == key) {
      MathKeyPressed.Raise(keyType, -1, key);
      return;
    }
}

}  // namespace KivUtils::MathUtil
