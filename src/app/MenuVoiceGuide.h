#pragma once
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"
#include "sound/AudibleSound.h"

// Speaks to a child on the menu who cannot read: the welcome line on the first visit of a run,
// and, once per visit, "choose a game" after `choosePause` seconds without a tap. Lines go on
// "VOICE" and only into silence; the clock stands still while a line plays or a panel is open.
class MenuVoiceGuide : public Engine::Component {
 public:
  std::shared_ptr<Engine::AudioClip> welcomeLine;
  std::shared_ptr<Engine::AudioClip> chooseLine;
  float choosePause = 8;

  static void Describe(Engine::Fields<MenuVoiceGuide>& f) {
    f("welcomeLine", &MenuVoiceGuide::welcomeLine)("chooseLine", &MenuVoiceGuide::chooseLine)(
        "choosePause", &MenuVoiceGuide::choosePause);
  }

  // The welcome line has been said in this run.
  static bool Greeted();

 protected:
  void OnStart() override;

 private:
  Engine::Routine guide();

  std::shared_ptr<KivUtils::Sound::AudibleSound> greeting;
};
