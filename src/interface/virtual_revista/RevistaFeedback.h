#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Fields.h"
#include "events/MouseEventType.h"
#include "interface/virtual_revista/VirtualRevista.h"
#include "sound/SoundClip.h"

namespace KivUtils::Interface {

// How the magazine scene answers a child: a greeting line on arrival (when given), a punch and a click on
// every button tap, a rustle when a spread turns, a pop when a detail picture opens; the back
// key closes an open detail picture before it can leave the scene.
class RevistaFeedback : public Engine::Component {
 public:
  Engine::Handle<VirtualRevista> revista;
  std::vector<Engine::Handle<Engine::SceneObject>> buttons;  // world buttons that punch when tapped
  std::shared_ptr<Engine::AudioClip> welcomeClip;
  std::shared_ptr<Engine::AudioClip> tapClip;
  std::shared_ptr<Engine::AudioClip> turnClip;
  std::shared_ptr<Engine::AudioClip> openClip;

  static void Describe(Engine::Fields<RevistaFeedback>& f) {
    f("revista", &RevistaFeedback::revista)("buttons", &RevistaFeedback::buttons)(
        "welcomeClip", &RevistaFeedback::welcomeClip)("tapClip", &RevistaFeedback::tapClip)(
        "turnClip", &RevistaFeedback::turnClip)("openClip", &RevistaFeedback::openClip);
  }

 protected:
  void OnStart() override;
  void OnLateFrame() override;

 private:
  void tapped(Engine::SceneObject* target, Events::MouseEventType type);
  void pageChanged(int page);
  void detailToggled(bool open);
  std::shared_ptr<Sound::SoundClip> welcome_, tap_, turn_, open_;
  int pagesShown_ = 0;
};

}  // namespace KivUtils::Interface
