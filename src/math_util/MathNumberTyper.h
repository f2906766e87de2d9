#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "math_util/Blinker.h"
#include "math_util/MathKeyboard.h"
#include "visual/ObjectSequence.h"

namespace KivUtils::MathUtil {

// Digits typed on a MathKeyboard, left to right, with DELETE stepping back; each digit is an
// ObjectSequence whose child k shows k (NoValueIndex: empty). The caret blinks on the next digit.
class MathNumberTyper : public Engine::Component {
 public:
  Engine::Handle<MathKeyboard> keyboard;
  bool useBlinkers = false;
  std::vector<Engine::Handle<Blinker>> carretBlinkers;
  std::vector<Engine::Handle<Visual::ObjectSequence>> digits;
  int NoValueIndex = 10;
  bool canType = true;

  static void Describe(Engine::Fields<MathNumberTyper>& f) {
    f("keyboard", &MathNumberTyper::keyboard)("useBlinkers", &MathNumberTyper::useBlinkers)(
        "carretBlinkers", &MathNumberTyper::carretBlinkers)("digits", &MathNumberTyper::digits)(
        "NoValueIndex", &MathNumberTyper::NoValueIndex)("canType", &MathNumberTyper::canType);
  }

  int Value() const;
  void Clear();
  void KeyPressed(MathKeyType keyType, int keyValue, Engine::SceneObject* key);
  int CurrentTypingIndex() const { return currentTypingIndex; }

 protected:
  void OnStart() override;
  int value = 0;

 private:
  void showCaret();
  int currentTypingIndex = 0;
};

}  // namespace KivUtils::MathUtil
