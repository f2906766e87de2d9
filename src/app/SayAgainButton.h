#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

// The speaker button of introductions and games: speaks the current instruction again on the
// "VOICE" layer (its captions follow). The scene names the instruction with SetInstruction (the
// introduction line, or the name of the thing asked for); `line`, when set, is used instead.
// Sits on an object with a UiButton.
class SayAgainButton : public Engine::Component {
 public:
  std::shared_ptr<Engine::AudioClip> line;

  static void Describe(Engine::Fields<SayAgainButton>& f) { f("line", &SayAgainButton::line); }

  static void SetInstruction(std::shared_ptr<Engine::AudioClip> clip);
  static const std::shared_ptr<Engine::AudioClip>& Instruction();
  // Restarts the instruction when it is playing, plays it otherwise.
  void SayAgain();

 protected:
  void OnStart() override;
};
