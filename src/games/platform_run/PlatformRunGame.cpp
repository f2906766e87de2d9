/*
 * Runs a hold-to-run course: presses set horizontal, the physics step turns it into body speed and
 * animation, and trigger events decide between death, checkpoint and finish. canClick is the
 * shared gate: it opens at the end of OnStart, closes in StopHuman and opens again in respawn, so
 * a ghost or a finished run ignores input and obstacles. Death goes through HumanDie, the ghost's
 * tween and respawn; reaching the car goes through the end effect to Die.
 */
#include "games/platform_run/PlatformRunGame.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(PlatformRunGame);

using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::ColliderEventSystem;
using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::Sound::SoundManager;

namespace {
// Below this the character has fallen off the course.
constexpr float kFallenBelowY = -5;
// World heights the ghost rises to, not distances: after a fall below -5 it stops at 1.6, after an
// obstacle at 6.5.
constexpr float kGhostAfterFallY = 1.6f;
constexpr float kGhostAfterObstacleY = 6.5f;
}  // namespace

void PlatformRunGame::OnStart() {
  SoundManager::reset();
  _sManager = SoundManager::getInstance();
  _soundClips = _sManager->addSounds(_clips, SoundManager::VOICE);
  _endGameFXSoundclip = _sManager->addSound(_endGameFXClip, SoundManager::SFX);
  _badFXSoundclip = _sManager->addSound(_badFXClip, SoundManager::SFX);
  humanRigidbody2D = Get<Engine::RigidBody>();

  const Engine::Handle<PlatformRunGame> self(this);
  for (const auto& b : buttons)
    if (SceneObject* button = b.Get())
      button->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(self, &PlatformRunGame::ButtonClicked);
  for (const auto& r : respawnPoints)
    if (SceneObject* point = r.Get())
      point->GetOrAdd<ColliderEventSystem>()->TriggerEntered.Subscribe(self, &PlatformRunGame::RespawnColliderEntered);

  // Without these parts the method returns with canClick still false, so presses stay ignored.
  ObjectSequence* kinds = humanSequence.Get();
  if (!kinds || kinds->children.empty() || !humanTransform || respawnPoints.empty() || !respawnPoints[0]) {
    Engine::Log::Error("PlatformRunGame needs its character kinds, its character and a start point.");
    return;
  }
  // One random index picks the character, its animator and its car, so the three lists must keep
  // the same order: index 2 means child 2 of both sequences and humanAnimators[2].
  rndHuman.emplace(kinds->children, false);
  humanSequenceIndex = rndHuman->getRandom(false);
  kinds->setCurrentChildIndex(humanSequenceIndex);
  kinds->Object().GetOrAdd<ColliderEventSystem>()->TriggerEntered.Subscribe(self, &PlatformRunGame::ObstacleTriggerEntered);
  if (ObjectSequence* car = carSequence.Get()) car->setCurrentChildIndex(humanSequenceIndex);

  lastRespawnPoint = respawnPoints[0]->transform.Position();
  canClick = true;
}

void PlatformRunGame::OnEnabled() {
  // The subscription may be in place before OnStart has run, so the step waits for IsStarted.
  // OnDisabled drops it by the stored id, which keeps a re-enabled component from stepping twice.
  stepSubscription_ = Engine::Physics::BeforeStep().Subscribe(Engine::Handle<PlatformRunGame>(this), [this] {
    if (IsStarted()) physicsStep();
  });
}

void PlatformRunGame::OnDisabled() { Engine::Physics::BeforeStep().Unsubscribe(stepSubscription_); }

void PlatformRunGame::OnDestroyed() {
  for (const auto& b : buttons)
    if (SceneObject* button = b.Get())
      if (auto* events = button->Get<MouseEventSystem>()) events->MouseEvent.UnsubscribeAll(this);
  for (const auto& r : respawnPoints)
    if (SceneObject* point = r.Get())
      if (auto* events = point->Get<ColliderEventSystem>()) events->TriggerEntered.UnsubscribeAll(this);
  if (ObjectSequence* kinds = humanSequence.Get())
    if (auto* events = kinds->Get<ColliderEventSystem>()) events->TriggerEntered.UnsubscribeAll(this);
}

void PlatformRunGame::OnFrame() {
  if (!canClick) return;
  // The fall is tested before input, so a press in the same frame cannot set the character running
  // again after HumanDie stopped it.
  if (humanTransform && humanTransform->transform.Position().y < kFallenBelowY) {
    HumanDie(kGhostAfterFallY);
    return;
  }
  if (Engine::Input::ButtonDown(0)) {
    showPushed(0, true);
    showPushed(1, true);
    horizontal = maxspeed;
  } else if (Engine::Input::ButtonUp(0)) {
    showPushed(0, false);
    showPushed(1, false);
    horizontal = 0;
  }
}

// OnFrame can see the same press; both write the same horizontal, so their order does not matter.
// Other event types, such as CLICK, must not reach the last line, which would read them as a
// release.
void PlatformRunGame::ButtonClicked(SceneObject* target, MouseEventType type) {
  if (!canClick || (type != MouseEventType::DOWN && type != MouseEventType::UP)) return;
  const bool down = type == MouseEventType::DOWN;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].Get() == target) showPushed(i, down);
  horizontal = down ? maxspeed : 0;
}

void PlatformRunGame::physicsStep() {
  if (!canClick) return;
  if (horizontal < 0) {
    playState("idle");
    return;
  }
  playState(horizontal != 0 ? "run" : "idle");
  // horizontal already holds maxspeed, so the x speed is its square: 4 gives 16. The y speed is
  // kept so that a fall goes on undisturbed; with horizontal 0 the x speed drops to 0 at once.
  if (Engine::RigidBody* body = humanRigidbody2D.Get()) body->SetVelocity({maxspeed * horizontal, body->Velocity().y});
}

void PlatformRunGame::ObstacleTriggerEntered(ColliderEventSystem*, Engine::Collider* other) {
  // A ghost (or a character that has arrived) takes no more hits.
  if (!canClick || !other) return;
  SceneObject& o = other->Object();
  if (o.CompareTag("badObstacle")) {
    HumanDie(kGhostAfterObstacleY);
    return;
  }
  if (!o.CompareTag("car")) return;
  // StopHuman closes canClick and nothing on this path opens it again, so a second touch of the
  // car cannot end the game twice.
  StopHuman();
  reachedCar = true;
  playSfx(_endGameFXSoundclip);
  const Vec3 carAt = carSequence ? carSequence->transform().Position() : o.transform.Position();
  if (goodEffect) Engine::Spawn(*goodEffect, carAt);
  // The course scrolls: the celebration goes where the child looks, not to the world's origin.
  Vec3 view{};
  if (Engine::Camera* cam = Engine::Camera::Main()) view = {cam->transform().Position().x, cam->transform().Position().y, 0};
  SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, view) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  // With no event to wait for, EndGameEffectDone is called directly so that the game still ends;
  // its null target skips the unsubscribe.
  if (!done) {
    Engine::Log::Warning("PlatformRunGame: the end effect has no ParticleSystemEvent.");
    EndGameEffectDone(nullptr);
    return;
  }
  done->ParticleSystemDone.Subscribe(Engine::Handle<PlatformRunGame>(this), &PlatformRunGame::EndGameEffectDone);
}

// With the start at x 0, touching a checkpoint at x 12 gives a right answer and moves the respawn
// point; touching it again gives none, as point then equals lastRespawnPoint.
void PlatformRunGame::RespawnColliderEntered(ColliderEventSystem* eventTarget, Engine::Collider* other) {
  if (!eventTarget || !other || !other->Object().CompareTag("human")) return;
  const Vec3 point = eventTarget->transform().Position();
  // Each checkpoint passed for the first time counts as a right answer.
  if (point != lastRespawnPoint && point.x > lastRespawnPoint.x) RightAnswerGiven();
  lastRespawnPoint = point;
}

// Clearing horizontal also means that a character coming back stands until a new press is seen.
void PlatformRunGame::StopHuman() {
  canClick = false;
  horizontal = 0;
  playState("idle");
  // A finger lifted while the ghost rises is never seen: the buttons must not stay pressed.
  for (std::size_t i = 0; i < buttonsPushed.size(); ++i) showPushed(i, false);
}

void PlatformRunGame::HumanDie(float ghostMovePosY) {
  StopHuman();
  ++deaths;
  SceneObject* human = humanTransform.Get();
  const Vec3 at = human ? human->transform.Position() : transform().Position();
  playSfx(_badFXSoundclip);
  if (badEffect) Engine::Spawn(*badEffect, at);
  if (human) human->SetActive(false);
  // Without a ghost there is no tween to wait for, so the character comes back at once.
  SceneObject* g = ghost.Get();
  if (!g) {
    respawn();
    return;
  }
  g->transform.SetPosition(at);
  // An earlier shake may have left the ghost tilted, so it is set upright before it shows.
  g->transform.SetEulerAngles({});
  g->SetActive(true);
  Engine::ShakeOptions o;
  o.vibrato = 3;
  o.randomness = 45;
  o.fadeOut = true;
  o.mode = Engine::ShakeRandomness::Full;
  Tweens::ShakeRotation(g->transform, ghostMoveTime, Vec3{0, 0, 30}, o).SetEase(Engine::Ease::InQuad);
  const Engine::Handle<PlatformRunGame> self(this);
  // The respawn hangs on this tween, not on the shake beside it, which lasts the same
  // ghostMoveTime. The handle covers the game being destroyed while the ghost rises.
  Tweens::MoveY(g->transform, ghostMovePosY, ghostMoveTime).SetEase(Engine::Ease::InQuad).OnComplete([self] {
    if (PlatformRunGame* game = self.Get()) game->respawn();
  });
}

void PlatformRunGame::respawn() {
  if (SceneObject* g = ghost.Get()) g->SetActive(false);
  if (SceneObject* human = humanTransform.Get()) {
    // A character that died on a moving platform may still be its child and would be carried away
    // from the checkpoint.
    human->transform.SetParent(nullptr, true);
    human->transform.SetPosition(lastRespawnPoint);
    human->SetActive(true);
  }
  // It comes back standing, not with the speed of its fall.
  if (Engine::RigidBody* body = humanRigidbody2D.Get()) body->SetVelocity({0, 0});
  if (SceneObject* bg = bgTransform.Get()) {
    Vec3 p = bg->transform.LocalPosition();
    p.y = 0;
    bg->transform.SetLocalPosition(p);
  }
  canClick = true;
}

void PlatformRunGame::EndGameEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

void PlatformRunGame::playState(const char* state) const {
  if (humanSequenceIndex < 0 || humanSequenceIndex >= static_cast<int>(humanAnimators.size())) return;
  Engine::AnimationController* a = humanAnimators[static_cast<std::size_t>(humanSequenceIndex)].Get();
  // Playing the state it already plays would start it again every step and freeze it.
  if (a && a->CurrentStateName() != state) a->Play(state);
}

// Indexes past the list are ignored, so OnFrame can name 0 and 1 even when fewer pressed pictures
// exist.
void PlatformRunGame::showPushed(std::size_t index, bool shown) const {
  if (index < buttonsPushed.size())
    if (SceneObject* pushed = buttonsPushed[index].Get()) pushed->SetActive(shown);
}

void PlatformRunGame::playSfx(const std::shared_ptr<KivUtils::Sound::SoundClip>& clip) const {
  if (_sManager && clip && clip->Clip()) _sManager->Play(clip);
}

// Empty while the ghost rises, after the finish and during a run; hidden buttons are left out.
std::vector<SceneObject*> PlatformRunGame::RightAnswersNow() const {
  if (!canClick || horizontal != 0) return {};
  std::vector<SceneObject*> out;
  for (const auto& b : buttons)
    if (SceneObject* button = b.Get(); button && button->ActiveInHierarchy()) out.push_back(button);
  return out;
}
