/*
 * Declares the key types and the component that reports taps on an arithmetic keyboard. The key
 * objects are assigned through the described fields, and specialKeys is derived from them when the
 * component starts. Listeners such as MathNumberTyper subscribe to MathKeyPressed and need not
 * deal with mouse events.
 */
#pragma once
#include <array>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/events/Event.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"

namespace KivUtils::MathUtil {

enum class MathKeyType { DELETE = 0, ADD = 1, SUBTRACT = 2, MULTIPLY = 3, DIVIDE = 4, NUMBER = 5, EQUAL = 6 };
inline constexpr auto EnumEntries(MathKeyType*) {
  return std::array{std::pair{"DELETE", MathKeyType::DELETE},   std::pair{"ADD", MathKeyType::ADD},
                    std::pair{"SUBTRACT", MathKeyType::SUBTRACT}, std::pair{"MULTIPLY", MathKeyType::MULTIPLY},
                    std::pair{"DIVIDE", MathKeyType::DIVIDE},   std::pair{"NUMBER", MathKeyType::NUMBER},
                    std::pair{"EQUAL", MathKeyType::EQUAL}};
}

// An on-screen arithmetic keyboard: a tap on digit key k raises MathKeyPressed(NUMBER, k, key),
// a tap on a special key its type with the value -1.
class MathKeyboard : public Engine::Component {
 public:
  Engine::Event<MathKeyType, int, Engine::SceneObject*> MathKeyPressed;
  std::vector<Engine::Handle<Engine::SceneObject>> numberKeys;  // index = digit
  // A handle may stay unassigned; OnStart leaves that key out, so a keyboard can offer a subset of
  // the operations.
  Engine::Handle<Engine::SceneObject> AddKey, SubKey, MultiplyKey, DivideKey, DeleteKey, EqualKey;

  static void Describe(Engine::Fields<MathKeyboard>& f) {
    f("numberKeys", &MathKeyboard::numberKeys)("AddKey", &MathKeyboard::AddKey)("SubKey", &MathKeyboard::SubKey)(
        "MultiplyKey", &MathKeyboard::MultiplyKey)("DivideKey", &MathKeyboard::DivideKey)(
        "DeleteKey", &MathKeyboard::DeleteKey)("EqualKey", &MathKeyboard::EqualKey);
  }

  // DeleteKey and EqualKey do not count here, so a keyboard with digits and DELETE answers false
  // and MathNumberTyper logs no warning for it.
  bool HasOperationKeys() const { return AddKey || SubKey || MultiplyKey || DivideKey; }
  void KeyEvent(Engine::SceneObject* key, Events::MouseEventType type);

 protected:
  void OnStart() override;

 private:
  // Filled in OnStart; a special key handle changed after that is not picked up.
  std::vector<std::pair<Engine::Handle<Engine::SceneObject>, MathKeyType>> specialKeys;
};

}  // namespace KivUtils::MathUtil
