#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "app/CustomMainGameScript.h"
#include "engine/anim/AnimationController.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/tween/Tween.h"
#include "events/ColliderEventSystem.h"
#include "events/ParticleSystemEvent.h"
#include "game_util/Randomizer.h"
#include "games/catch_the_eggs/ButtonController.h"
#include "games/catch_the_eggs/EggController.h"
#include "sound/GameSounds.h"

// A reaction game: a hen above one of the lanes clucks and lays an egg, which falls down its lane;
// two arrow buttons move the basket one lane at a time. Caught eggs fill the bar, missed ones
// break on the ground; one egg falls at a time. After `eggsToAsk` caught eggs the hens fall
// asleep and the celebration plays.
// The voice lines (`_clips`) are the hens' clucks.
class No_Pagadi : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  Engine::TemplateRef goodEffect;     // a ParticleSystemCleaner
  Engine::TemplateRef badEffect;      // a ParticleSystemCleaner
  Engine::TemplateRef endGameEffect;  // a ParticleSystemCleaner
  std::vector<Engine::Handle<Engine::AnimationController>> chickens;  // states "egg" and "sleep"
  std::vector<Engine::Handle<ButtonController>> buttonControllers;
  Engine::TemplateRef eggTemplate;        // tagged "egg", with an EggController and a collider
  Engine::TemplateRef brokenEggTemplate;  // with a sprite renderer
  Engine::Handle<Engine::SceneObject> basket;
  std::vector<Engine::Handle<Engine::SceneObject>> spawnPoints;  // one per lane; x is the basket's place
  Engine::Handle<Engine::SceneObject> progressBarFill;
  float basketMoveTime = 1;
  float eggSpawnTimeMin = 2;  // not read by the game
  float eggSpawnTimeMax = 5;  // not read by the game
  float eggMoveTime = 3;
  float brokenEggDespawnTime = 2;
  int eggsToAsk = 20;

  static void Describe(Engine::Fields<No_Pagadi>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("goodEffect", &No_Pagadi::goodEffect)("badEffect", &No_Pagadi::badEffect)(
        "endGameEffect", &No_Pagadi::endGameEffect)("chickens", &No_Pagadi::chickens)(
        "buttonControllers", &No_Pagadi::buttonControllers)("eggTemplate", &No_Pagadi::eggTemplate)(
        "brokenEggTemplate", &No_Pagadi::brokenEggTemplate)("basket", &No_Pagadi::basket)(
        "spawnPoints", &No_Pagadi::spawnPoints)("progressBarFill", &No_Pagadi::progressBarFill)(
        "basketMoveTime", &No_Pagadi::basketMoveTime)("eggSpawnTimeMin", &No_Pagadi::eggSpawnTimeMin)(
        "eggSpawnTimeMax", &No_Pagadi::eggSpawnTimeMax)("eggMoveTime", &No_Pagadi::eggMoveTime)(
        "brokenEggDespawnTime", &No_Pagadi::brokenEggDespawnTime)("eggsToAsk", &No_Pagadi::eggsToAsk);
  }

  void DoAsk();
  void ButtonClicked(bool isRight);
  void BasketColliderEntered(KivUtils::Events::ColliderEventSystem* eventTarget, Engine::Collider* other);
  Engine::Routine SpawnEggRoutine(float waitTime);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // Read-only views for tests and tools.
  bool CanClick() const { return canClick; }
  int AskedEggs() const { return askedEggs; }
  int BasketPositionIndex() const { return basketPositionIndex; }
  int LastEggPosition() const { return lastEggPosition; }
  float FillAmount() const { return fillAmount; }
  int EggsAlive() const;
  EggController* FallingEgg() const;  // the egg in the air, if any
  int EggsBroken() const { return eggsBroken; }
  // The arrow that takes the basket towards the lane of the egg being laid or falling.
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  void startEggRoutine();
  void eggFell(Engine::Handle<EggController> egg);
  void removeEgg(EggController* egg);
  void playChicken(int lane, const char* state) const;
  void wobbleBasket();

  bool canClick = false;
  int askedEggs = 0;
  int eggsBroken = 0;
  std::optional<KivUtils::GameUtil::Randomizer> rndSpawnPoint;
  std::optional<KivUtils::GameUtil::Randomizer> rndChickenSound;
  int basketPositionIndex = 1;
  Engine::RoutineHandle spawnEggRoutine;
  std::vector<Engine::Handle<EggController>> spawnEggList;
  int lastEggPosition = -1;
  float fillAmount = 0;
};
