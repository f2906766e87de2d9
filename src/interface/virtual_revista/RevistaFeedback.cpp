/*
 * Ties the reader's events and the button taps to sounds. OnStart loads the clips and subscribes;
 * after that each handler plays its sound if there is one. OnLateFrame watches the back key by
 * itself.
 */
#include "interface/virtual_revista/RevistaFeedback.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"
#include "sound/SoundManager.h"

KIV_COMPONENT(KivUtils::Interface::RevistaFeedback);

namespace KivUtils::Interface {

using Events::MouseEventType;
using Sound::SoundManager;

void RevistaFeedback::OnStart() {
  // Comes before getInstance, so the sounds below are added to the manager as it stands after the
  // reset.
  SoundManager::reset();
  auto sm = SoundManager::getInstance();
  // A clip that is not set leaves its sound empty, which is why each Play is guarded.
  if (welcomeClip) welcome_ = sm->addSound(welcomeClip, SoundManager::VOICE);
  if (tapClip) tap_ = sm->addSound(tapClip, SoundManager::SFX);
  if (turnClip) turn_ = sm->addSound(turnClip, SoundManager::SFX);
  if (openClip) open_ = sm->addSound(openClip, SoundManager::SFX);
  Engine::Handle<RevistaFeedback> self(this);
  for (auto& b : buttons)
    if (auto* o = b.Get()) o->GetOrAdd<Events::MouseEventSystem>()->MouseEvent.Subscribe(self, &RevistaFeedback::tapped);
  if (auto* r = revista.Get()) {
    r->PageChanged.Subscribe(self, &RevistaFeedback::pageChanged);
    r->DetailedViewEnabled.Subscribe(self, &RevistaFeedback::detailToggled);
  }
  if (welcome_) welcome_->Play();
}

void RevistaFeedback::tapped(Engine::SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !target) return;
  // Running tweens end first, so a quick second tap does not punch on top of the first.
  Engine::Tweens::Kill(target->transform, true);
  Engine::Tweens::PunchScale(target->transform, {0.15f, 0.15f, 0}, 0.15f, 1, 0);
  if (tap_) tap_->Play();
}

void RevistaFeedback::pageChanged(int) {
  // The first spread comes with the greeting, not with a rustle.
  if (pagesShown_++ > 0 && turn_) turn_->Play();
}

void RevistaFeedback::detailToggled(bool open) {
  if (open && open_) open_->Play();
}

void RevistaFeedback::OnLateFrame() {
  // Late, so that the scene's close button, hidden while the picture is open, saw nothing of it.
  VirtualRevista* r = revista.Get();
  if (!r || !Engine::Input::BackKeyDown()) return;
  if (auto* holder = r->detailViewHolder.Get(); holder && holder->ActiveSelf()) {
    if (tap_) tap_->Play();
    // CLICK is passed because DoCloseDetails ignores other event types.
    r->DoCloseDetails(holder, MouseEventType::CLICK);
  }
}

}  // namespace KivUtils::Interface
