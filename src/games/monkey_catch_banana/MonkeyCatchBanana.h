#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "app/CustomMainGameScript.h"
#include "engine/anim/AnimationController.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/ObjectTemplate.h"
#include "events/MouseEventType.h"
#include "events/ParticleSystemEvent.h"
#include "game_util/Randomizer.h"
#include "games/monkey_catch_banana/BananaController.h"
#include "sound/GameSounds.h"
#include "sound/SoundClip.h"

// A one-to-one game: monkeys wait at some places of a row, bunches of bananas hang over some
// places. The child lowers the bunches over the monkeys (a second tap raises one again) and taps
// the scissors: with exactly those bunches down the scissors cut the strings and every monkey
// catches its banana; otherwise the monkeys look cross and the scissors shake. Five rounds, from
// one monkey to four, then a celebration.
class MonkeyCatchBanana : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  using Animator = Engine::AnimationController;

  std::shared_ptr<Engine::AudioClip> _clickFXClip;
  std::shared_ptr<Engine::AudioClip> _monkeyFXClip;
  std::shared_ptr<Engine::AudioClip> _scrissorFXClip;  // loops while the scissors cut
  Engine::TemplateRef goodEffect;  // ParticleSystemCleaner templates
  Engine::TemplateRef badEffect;   // not used by the game
  Engine::TemplateRef endGameEffect;
  std::vector<Engine::Handle<Engine::SceneObject>> bananaSets;     // per place, its bunch
  std::vector<Engine::Handle<Engine::SceneObject>> bananasFalling; // per place, its tappable banana
  std::vector<Engine::Handle<BananaController>> bananaControllers;
  std::vector<Engine::Handle<Engine::SceneObject>> monkeys;
  std::vector<Engine::Handle<Engine::SceneObject>> monkeyHandsWithBananas;
  std::vector<Engine::Handle<Animator>> monkeyAnimators;  // "monkey_idle", "monkey_angry", "monkey_catch"
  Engine::Handle<Engine::SceneObject> scrissor;
  Engine::Handle<Animator> scrissorAnimator;  // "cut" and "idle"
  float moveTime = 1;
  float bananaMoveTime = 0.5f;
  float bananaFallTime = 0.5f;
  float scrissorMoveTime = 1;
  float scrissorEndPosX = 0;
  float bananaDownPosX = 2.329f;  // the world y of a lowered bunch
  float bananaFallToMonkeyPosY = 0;
  float bananasOutOfScreenPosY = 0;
  float monkeysOutOfScreenPosY = 0;
  float scrissorOutOfScreenPosX = 0;
  float monkeyAnimatorTimeMin = 2;
  float monkeyAnimatorTimeMax = 5;

  static void Describe(Engine::Fields<MonkeyCatchBanana>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("_clickFXClip", &MonkeyCatchBanana::_clickFXClip)("_monkeyFXClip", &MonkeyCatchBanana::_monkeyFXClip)(
        "_scrissorFXClip", &MonkeyCatchBanana::_scrissorFXClip)("goodEffect", &MonkeyCatchBanana::goodEffect)(
        "badEffect", &MonkeyCatchBanana::badEffect)("endGameEffect", &MonkeyCatchBanana::endGameEffect)(
        "bananaSets", &MonkeyCatchBanana::bananaSets)("bananasFalling", &MonkeyCatchBanana::bananasFalling)(
        "bananaControllers", &MonkeyCatchBanana::bananaControllers)("monkeys", &MonkeyCatchBanana::monkeys)(
        "monkeyHandsWithBananas", &MonkeyCatchBanana::monkeyHandsWithBananas)(
        "monkeyAnimators", &MonkeyCatchBanana::monkeyAnimators)("scrissor", &MonkeyCatchBanana::scrissor)(
        "scrissorAnimator", &MonkeyCatchBanana::scrissorAnimator)("moveTime", &MonkeyCatchBanana::moveTime)(
        "bananaMoveTime", &MonkeyCatchBanana::bananaMoveTime)("bananaFallTime", &MonkeyCatchBanana::bananaFallTime)(
        "scrissorMoveTime", &MonkeyCatchBanana::scrissorMoveTime)("scrissorEndPosX", &MonkeyCatchBanana::scrissorEndPosX)(
        "bananaDownPosX", &MonkeyCatchBanana::bananaDownPosX)(
        "bananaFallToMonkeyPosY", &MonkeyCatchBanana::bananaFallToMonkeyPosY)(
        "bananasOutOfScreenPosY", &MonkeyCatchBanana::bananasOutOfScreenPosY)(
        "monkeysOutOfScreenPosY", &MonkeyCatchBanana::monkeysOutOfScreenPosY)(
        "scrissorOutOfScreenPosX", &MonkeyCatchBanana::scrissorOutOfScreenPosX)(
        "monkeyAnimatorTimeMin", &MonkeyCatchBanana::monkeyAnimatorTimeMin)(
        "monkeyAnimatorTimeMax", &MonkeyCatchBanana::monkeyAnimatorTimeMax);
  }

  struct RoundShape {
    int monkeys, bunchesMin, bunchesMax;
  };
  // Monkeys and the range of bunches shown in a round; any other round is one and one.
  static RoundShape ShapeOf(int round);

  void DoAsk();
  void BananaClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void ScrissorClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  bool OnlyGoodBananasAreDown() const;
  void BananasFallDone();
  void StartNextRound();
  Engine::Routine PlayAnimationsRoutine(float spawnTime);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // Read-only views for tests and tools.
  bool CanClick() const { return canClick; }
  int Round() const { return round; }
  int RoundsToAsk() const { return roundsToAsk; }
  int NumberOfMonkey() const { return numberOfMonkey; }
  bool CanPlayIdleAnimations() const { return canPlayIdleAnimations; }
  float HangingY(int place) const { return bananaSetOriginalPositionsY[static_cast<std::size_t>(place)]; }
  float MonkeyY(int place) const { return monkeyOriginalPositionsY[static_cast<std::size_t>(place)]; }
  float ScrissorX() const { return scrissorOriginalPositionX; }
  int Places() const { return static_cast<int>(monkeys.size()); }
  // The bananas still to lower or raise; with exactly the right ones down, the scissors.
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  int indexOf(const std::vector<Engine::Handle<Engine::SceneObject>>& list, const Engine::SceneObject* target) const;
  bool active(const std::vector<Engine::Handle<Engine::SceneObject>>& list, int place) const;
  void playState(int place, const char* state) const;
  void enter(Engine::SceneObject* o, float y) const;
  void startIdleAnimations(float spawnTime);

  bool canClick = false;
  bool ready = false;
  int roundsToAsk = 5;
  int round = 1;
  std::optional<KivUtils::GameUtil::Randomizer> rndMonkey;
  std::optional<KivUtils::GameUtil::Randomizer> rndBanana;
  std::vector<float> bananaSetOriginalPositionsY;
  std::vector<float> monkeyOriginalPositionsY;
  float scrissorOriginalPositionX = 0;
  std::vector<Engine::Vec3> bananaFallOriginalLocalPos;
  int numberOfMonkey = 0;
  Engine::RoutineHandle playAnimationsRoutine;
  bool canPlayIdleAnimations = true;

  std::shared_ptr<KivUtils::Sound::SoundClip> _clickFXSoundclip;
  std::shared_ptr<KivUtils::Sound::SoundClip> _monkeyFXSoundclip;
  std::shared_ptr<KivUtils::Sound::SoundClip> _scrissorFXSoundclip;
};
