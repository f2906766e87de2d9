/*
 * Wires both buttons first and only then looks for the closing line, so a game name without two
 * numbers or a missing clip ends OnStart early but still leaves the child a way out.
 * GameSettings::Game serves twice: its numbers choose the clip, and Replay opens the scene of that
 * name.
 */
#include "app/Outro.h"

#include "app/GameSettings.h"
#include "app/SceneExit.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "events/MouseEventProccessor.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(Outro);

using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::Sound::SoundManager;

void Outro::OnStart() {
  if (Engine::SceneObject* b = _continuaButton.Get())
    b->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<Outro>(this), &Outro::Continue);
  if (Engine::SceneObject* b = _replayButton.Get())
    b->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<Outro>(this), &Outro::Replay);
  // The finished game switched pointer capture off.
  KivUtils::Events::MouseEventProccessor::Instance()->captureEvents(true);

  // The manager is fetched after the reset, so the pointer kept here is not one from before it.
  SoundManager::reset();
  _soundManager = SoundManager::getInstance();

  std::vector<int> xy = GameSettings::GetIntsFromString(GameSettings::Game);
  if (xy.size() < 2) {
    Engine::Log::Error("Invalid 'outro' string format. Expected 'cXoY' where X and Y are integers.");
    return;
  }
  // With xy = {1, 3} the path is "Sounds/Outros/c1o3".
  const std::string path = "Sounds/Outros/c" + std::to_string(xy[0]) + "o" + std::to_string(xy[1]);
  _outroAudioClip = Engine::Resources::Load<Engine::AudioClip>(path);
  if (!_outroAudioClip) {
    Engine::Log::Error("Failed to load audio clip from Resources.");
    return;
  }
  _soundClip = _soundManager->addSound(_outroAudioClip, SoundManager::VOICE);
  _soundManager->Play(_soundClip);
}

void Outro::Replay(Engine::SceneObject*, MouseEventType type) {
  if (type == MouseEventType::CLICK) leaveFor(GameSettings::Game);
}

void Outro::Continue(Engine::SceneObject*, MouseEventType type) {
  if (type == MouseEventType::CLICK) leaveFor("Interface");
}

// Both buttons pass the same _canClick, so one flag governs continuing and replaying alike.
void Outro::leaveFor(const std::string& scene) { LeaveSceneOnce(_canClick, scene); }
