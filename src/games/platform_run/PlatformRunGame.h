#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "app/CustomMainGameScript.h"
#include "engine/anim/AnimationController.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/events/Event.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Fields.h"
#include "engine/scene/ObjectTemplate.h"
#include "events/ColliderEventSystem.h"
#include "events/MouseEventType.h"
#include "events/ParticleSystemEvent.h"
#include "game_util/Randomizer.h"
#include "sound/SoundManager.h"
#include "visual/ObjectSequence.h"

// A side-scrolling run: while a finger is held (anywhere, or on a run button) the character runs
// to the right over the course; letting go stops it. A fall or an obstacle turns it into a rising
// ghost and it comes back at the last checkpoint it passed; reaching the car of its kind ends the
// game. Sits on the character's object, which carries the physics body.
class PlatformRunGame : public CustomMainGameScript {
 public:
  using ObjectSequence = KivUtils::Visual::ObjectSequence;

  std::vector<std::shared_ptr<Engine::AudioClip>> _clips;
  std::shared_ptr<Engine::AudioClip> _endGameFXClip;
  std::shared_ptr<Engine::AudioClip> _badFXClip;
  Engine::TemplateRef goodEffect;     // a ParticleSystemCleaner, on the car
  Engine::TemplateRef badEffect;      // a ParticleSystemCleaner, where the character dies
  Engine::TemplateRef endGameEffect;  // a ParticleSystemCleaner
  Engine::Handle<Engine::SceneObject> bgTransform;
  Engine::Handle<Engine::SceneObject> humanTransform;
  Engine::Handle<ObjectSequence> humanSequence;  // child k: character kind k
  Engine::Handle<ObjectSequence> carSequence;    // child k: the car of kind k
  std::vector<Engine::Handle<Engine::AnimationController>> humanAnimators;  // states "idle" and "run"
  std::vector<Engine::Handle<Engine::SceneObject>> buttons;
  std::vector<Engine::Handle<Engine::SceneObject>> buttonsPushed;
  Engine::Handle<Engine::SceneObject> ghost;
  std::vector<Engine::Handle<Engine::SceneObject>> respawnPoints;  // index 0 is the start
  float maxspeed = 4;
  float ghostMoveTime = 3;

  static void Describe(Engine::Fields<PlatformRunGame>& f) {
    f.Inherit<CustomMainGameScript>();
    f("_clips", &PlatformRunGame::_clips)("_endGameFXClip", &PlatformRunGame::_endGameFXClip)(
        "_badFXClip", &PlatformRunGame::_badFXClip)("goodEffect", &PlatformRunGame::goodEffect)(
        "badEffect", &PlatformRunGame::badEffect)("endGameEffect", &PlatformRunGame::endGameEffect)(
        "bgTransform", &PlatformRunGame::bgTransform)("humanTransform", &PlatformRunGame::humanTransform)(
        "humanSequence", &PlatformRunGame::humanSequence)("carSequence", &PlatformRunGame::carSequence)(
        "humanAnimators", &PlatformRunGame::humanAnimators)("buttons", &PlatformRunGame::buttons)(
        "buttonsPushed", &PlatformRunGame::buttonsPushed)("ghost", &PlatformRunGame::ghost)(
        "respawnPoints", &PlatformRunGame::respawnPoints)("maxspeed", &PlatformRunGame::maxspeed)(
        "ghostMoveTime", &PlatformRunGame::ghostMoveTime);
  }

  void ButtonClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void ObstacleTriggerEntered(KivUtils::Events::ColliderEventSystem* eventTarget, Engine::Collider* other);
  void RespawnColliderEntered(KivUtils::Events::ColliderEventSystem* eventTarget, Engine::Collider* other);
  void StopHuman();
  void HumanDie(float ghostMovePosY);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // Read-only views for tests and tools.
  bool CanClick() const { return canClick; }
  float Horizontal() const { return horizontal; }
  int HumanSequenceIndex() const { return humanSequenceIndex; }
  Engine::Vec3 LastRespawnPoint() const { return lastRespawnPoint; }
  int Deaths() const { return deaths; }
  bool ReachedCar() const { return reachedCar; }
  // The run buttons, while the character stands.
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  void physicsStep();
  void playState(const char* state) const;
  void showPushed(std::size_t index, bool shown) const;
  void respawn();
  void playSfx(const std::shared_ptr<KivUtils::Sound::SoundClip>& clip) const;

  bool canClick = false;
  Engine::Handle<Engine::RigidBody> humanRigidbody2D;
  int humanSequenceIndex = 0;
  std::optional<KivUtils::GameUtil::Randomizer> rndHuman;
  float horizontal = 0;
  Engine::Vec3 lastRespawnPoint;
  int deaths = 0;
  bool reachedCar = false;
  Engine::SubscriptionId stepSubscription_ = 0;

  std::shared_ptr<KivUtils::Sound::SoundManager> _sManager;
  std::vector<std::shared_ptr<KivUtils::Sound::SoundClip>> _soundClips;
  std::shared_ptr<KivUtils::Sound::SoundClip> _endGameFXSoundclip;
  std::shared_ptr<KivUtils::Sound::SoundClip> _badFXSoundclip;
};
