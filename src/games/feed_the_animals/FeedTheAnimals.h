#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CustomMainGameScript.h"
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
#include "sound/GameSounds.h"
#include "visual/ObjectSequence.h"

// A counting game: three animals take turns at three places; the bubble above the one whose
// turn it is shows a food and a number of pieces, and every right tap on that food's button
// flies one piece into the animal's mouth. Two levels of six questions, then a celebration and
// the outro.
class FeedTheAnimals : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;
  std::shared_ptr<Engine::AudioClip> _eatingFXClip;
  Engine::TemplateRef goodEffect;  // ParticleSystemCleaner templates
  Engine::TemplateRef bigEffect;
  Engine::TemplateRef endGameEffect;
  // The three places; a place's children are the animal variants, each with an "eat" state.
  std::vector<Engine::Handle<KivUtils::Visual::ObjectSequence>> animals;
  // One bubble per place; child index = food kind, child name = the food's name in lower case.
  std::vector<Engine::Handle<KivUtils::Visual::ObjectSequence>> bubbles;
  std::vector<Engine::Handle<Engine::SceneObject>> foodButtons;
  std::vector<Engine::Handle<Engine::SceneObject>> flyingFoods;  // one per food kind
  float moveTime = 0.7f;

  static void Describe(Engine::Fields<FeedTheAnimals>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("_eatingFXClip", &FeedTheAnimals::_eatingFXClip)("goodEffect", &FeedTheAnimals::goodEffect)(
        "bigEffect", &FeedTheAnimals::bigEffect)("endGameEffect", &FeedTheAnimals::endGameEffect)(
        "animals", &FeedTheAnimals::animals)("bubbles", &FeedTheAnimals::bubbles)(
        "foodButtons", &FeedTheAnimals::foodButtons)("flyingFoods", &FeedTheAnimals::flyingFoods)(
        "moveTime", &FeedTheAnimals::moveTime);
  }

  void DoAsk();
  void FoodButtonClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void ResetGame();
  Engine::Routine ResetFlyingFoods();
  void ResetAnimator(int i);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // Food kind eaten by an animal variant.
  static int FoodKindOf(int variant) { return variant == 0 ? 2 : variant == 1 ? 1 : 0; }

 protected:
  void OnStart() override;

 private:
  int pickNewAnimal();
  void nextQuestion();
  void growBubble();
  KivUtils::Visual::ObjectSequence* place() const;
  KivUtils::Visual::ObjectSequence* bubble() const;
  Engine::SceneObject* flyingFood() const;

  int level = 0;
  int animalIndex = 0;
  int foodNumberAsked = 0;
  std::string foodName;
  int foodTypeIndex = 0;
  int foodEaten = 0;
  bool canClick = false;
  int toAskPerLevel = 6;
  int askePerLevel = 0;
  std::optional<KivUtils::GameUtil::Randomizer> rndAnimal;
  std::optional<KivUtils::GameUtil::Randomizer> rndAnimalForLevel2;
  std::vector<Engine::Vec3> animalOriginalPositions;
  std::vector<Engine::Vec3> flyingFoodOriginalPositions;
  std::vector<Engine::SceneObject*> alreadyClicked;  // compared only, never dereferenced
  std::vector<int> usedAnimalIndexes;
  float foodPosY = 0;
  std::shared_ptr<KivUtils::Sound::SoundClip> _eatingFXSoundclip;
};
