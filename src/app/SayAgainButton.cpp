#include "app/SayAgainButton.h"

#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Loop.h"
#include "engine/ui/Controls.h"
#include "sound/SoundManager.h"

KIV_COMPONENT(SayAgainButton);

using KivUtils::Sound::SoundManager;

namespace {
std::shared_ptr<Engine::AudioClip>& current() {
  static std::shared_ptr<Engine::AudioClip> clip;
  return clip;
}
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { current().reset(); }), true);
}  // namespace

void SayAgainButton::SetInstruction(std::shared_ptr<Engine::AudioClip> clip) { current() = std::move(clip); }
const std::shared_ptr<Engine::AudioClip>& SayAgainButton::Instruction() { return current(); }

void SayAgainButton::OnStart() {
  if (auto* button = Object().Get<Engine::UiButton>())
    button->onClick.Subscribe(Engine::Handle<SayAgainButton>(this), [this] { SayAgain(); });
  else
    Engine::Log::Error("The say-it-again button on " + Object().Name() + " has no UiButton to be tapped.");
}

void SayAgainButton::SayAgain() {
  const std::shared_ptr<Engine::AudioClip> clip = line ? line : current();
  if (!clip) return;
  auto manager = SoundManager::getInstance();
  // Once at a time, and alone: a line still playing starts over instead of being doubled, and any
  // other line (a name asked, a word of praise) stops, so two never talk over each other.
  std::shared_ptr<KivUtils::Sound::AudibleSound> again;
  for (const auto& sound : manager->getAudibleSoundsByLayer(SoundManager::VOICE)) {
    if (!sound) continue;
    if (sound->Sound() && sound->Sound()->Clip() == clip)
      again = sound;
    else if (sound->isPlaying())
      sound->Stop();
  }
  if (!again) {
    manager->Play(manager->addSound(clip, SoundManager::VOICE));
    return;
  }
  again->SetPosition(0);
  if (!again->isPlaying()) again->Play();
}
