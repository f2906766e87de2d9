#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"
#include "sound/SoundClip.h"

// The scene "Goodbye": the day's screen time is used up. It says so kindly and shows the child's
// animal asleep; the menu stays closed until the next day, or until a parent passes the gate to
// add some minutes.
class Goodbye : public Engine::Component {
 public:
  std::shared_ptr<Engine::AudioClip> goodbyeClip;
  Engine::Handle<Engine::SceneObject> sleeper;       // shows the child's animal
  Engine::Handle<Engine::SceneObject> parentButton;  // more time, behind the gate

  static void Describe(Engine::Fields<Goodbye>& f) {
    f("goodbyeClip", &Goodbye::goodbyeClip)("sleeper", &Goodbye::sleeper)("parentButton", &Goodbye::parentButton);
  }

  void ParentTapped(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void openMenu();
  std::shared_ptr<KivUtils::Sound::SoundClip> line_;
  double sinceCheck_ = 0;
  bool leaving_ = false;
};
