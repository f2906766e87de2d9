#include "app/Intro.h"

#include <algorithm>

#include "app/GameSettings.h"
#include "app/SayAgainButton.h"
#include "app/SceneExit.h"
#include "app/VoiceGuide.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/ScenePreparation.h"
#include "engine/scene/Scenes.h"
#include "events/MouseEventSystem.h"
#include "interface/navigation/Navigator.h"

KIV_COMPONENT(Intro);

using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::Sound::SoundManager;

void Intro::OnStart() {
  SoundManager::reset();
  _soundManager = SoundManager::getInstance();

  // While the introduction speaks, the game's pictures and sounds are made ready.
  if (Engine::Scenes::Exists(GameSettings::Game)) Engine::ScenePreparation::Start(GameSettings::Game);

  std::vector<int> xy = GameSettings::ParseIntro();
  if (xy.size() < 2) {
    Engine::Log::Error("Invalid 'intro' string format. Expected 'cXiY' where X and Y are integers.");
  } else {
    showPicture(xy[0], xy[1]);
    _introAudioClip = Engine::Resources::Load<Engine::AudioClip>("Sounds/Intros/" + GameSettings::Intro);
    SayAgainButton::SetInstruction(_introAudioClip);
    if (_introAudioClip) {
      _soundClip = _soundManager->addSound(_introAudioClip, SoundManager::VOICE);
      if (auto audible = _soundManager->Play(_soundClip)) {
        // The sound can outlive this scene; only a living intro may open the game.
        Engine::Handle<Intro> self(this);
        audible->SoundComplete.Subscribe([self](KivUtils::Sound::AudibleSound&) {
          if (Intro* intro = self.Get()) intro->StartRoutine(intro->skipWhenIdle());
        });
      }
    } else {
      Engine::Log::Error("Failed to load audio clip from Resources.");
    }
  }

  if (Engine::SceneObject* skip = _skipButton.Get())
    skip->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<Intro>(this), &Intro::Skip);
  if (Engine::SceneObject* back = _backButton.Get())
    back->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<Intro>(this), &Intro::DoBack);
}

void Intro::showPicture(int chapter, int game) {
  KivUtils::Visual::ObjectSequence* chapters = _introImageSequence.Get();
  if (!chapters) return;
  chapters->setCurrentChildIndex(std::max(chapter - 1, 0));
  Engine::SceneObject* child = chapters->CurrentChild();
  auto* games = child ? child->Get<KivUtils::Visual::ObjectSequence>() : nullptr;
  if (!games) {
    Engine::Log::Error("ObjectSequence component not found on _introImageSequence.CurrentChild.");
    return;
  }
  games->setCurrentChildIndex(std::max(game - 1, 0));
}

Engine::Routine Intro::skipWhenIdle() {
  // A very short line can end while this scene is still being revealed; a line asked again with
  // the speaker button is heard to its end.
  co_await Engine::Until{
      [] { return !KivUtils::Interface::Navigator::getInstance()->isLoading() && !VoiceGuide::Speaking(); }};
  Skip(nullptr, MouseEventType::CLICK);
}

void Intro::Skip(Engine::SceneObject*, MouseEventType type) {
  if (type == MouseEventType::CLICK) leaveFor(GameSettings::Game);
}

void Intro::DoBack(Engine::SceneObject*, MouseEventType type) {
  if (type == MouseEventType::CLICK) leaveFor("Interface");
}

void Intro::leaveFor(const std::string& scene) {
  // An introduction whose game is not there goes back to the menu instead of waiting for good.
  if (scene != "Interface" && !Engine::Scenes::Exists(scene)) {
    Engine::Log::Error("The game " + scene + " cannot be opened; back to the menu.");
    leaveFor("Interface");
    return;
  }
  LeaveSceneOnce(_canClick, scene, [this] {
    if (!_soundManager) return;
    _soundManager->StopAll();
    _soundManager->CleanUp();
  });
}
