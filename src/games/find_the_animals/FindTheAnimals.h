#pragma once
#include <memory>
#include <optional>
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

// A listening game: one of two pictures shows the silhouettes of six animals. A voice names one,
// its silhouette blinks and a column of cards slides in; the card of the named animal flies onto
// its silhouette and the animal appears in the picture, a wrong card vanishes in a puff. A
// button says the name again. After six animals, a celebration and the outro.
//
// Animals are indexed alike everywhere: voice clips, card children and the rows of `animals` and
// `animalShadows`. A picture's rows name only the animals that live in it; the other entries are
// empty, and the game asks only animals of the picture shown.
class FindTheAnimals : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  using ObjectSequence = KivUtils::Visual::ObjectSequence;
  using SceneObjects = KivUtils::Visual::MultiDimensionalSceneObjectArray;

  Engine::TemplateRef goodFirstEffect;  // ParticleSystemCleaner templates
  Engine::TemplateRef goodEffect;
  Engine::TemplateRef badEffect;
  Engine::TemplateRef endGameEffect;
  std::vector<Engine::Handle<Engine::SceneObject>> sets;
  std::vector<SceneObjects> animals;        // [set][animal]: the animal's picture
  std::vector<SceneObjects> animalShadows;  // [set][animal]: its silhouette
  std::vector<Engine::Handle<ObjectSequence>> rightSideAnimals;
  Engine::Handle<Engine::SceneObject> relistenButton;
  int animalsToAsk = 6;
  float rightSideAnimalsOutsidePosX = 0;
  float moveTime = 1;
  float animalShadowBlinkTime = 0.2f;
  Engine::Color fadeColor = Engine::Color::White();

  static void Describe(Engine::Fields<FindTheAnimals>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("goodFirstEffect", &FindTheAnimals::goodFirstEffect)("goodEffect", &FindTheAnimals::goodEffect)(
        "badEffect", &FindTheAnimals::badEffect)("endGameEffect", &FindTheAnimals::endGameEffect)(
        "sets", &FindTheAnimals::sets)("animals", &FindTheAnimals::animals)("animalShadows", &FindTheAnimals::animalShadows)(
        "rightSideAnimals", &FindTheAnimals::rightSideAnimals)("relistenButton", &FindTheAnimals::relistenButton)(
        "animalsToAsk", &FindTheAnimals::animalsToAsk)("rightSideAnimalsOutsidePosX", &FindTheAnimals::rightSideAnimalsOutsidePosX)(
        "moveTime", &FindTheAnimals::moveTime)("animalShadowBlinkTime", &FindTheAnimals::animalShadowBlinkTime)(
        "fadeColor", &FindTheAnimals::fadeColor);
  }

  void DoAsk();
  void StartRound();
  Engine::Routine BlinkAnimalShadow(float waitTime);
  void RightSideAnimalClicked(ObjectSequence* target, KivUtils::Events::MouseEventType type);
  void GoodEffectDone(KivUtils::Events::ParticleSystemEvent* target);
  void RelistenButtonClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // Read-only views for tests and tools.
  bool CanClick() const { return canClick; }
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;
  int SetIndex() const { return setIndex; }
  int AnimalsAsked() const { return animalsAsked; }
  const std::vector<int>& SelectedAnimalIndexes() const { return selectedAnimalIndexes; }
  // The animal asked now (an index into the card children), or -1 before the first question.
  int AskedAnimal() const;
  Engine::SceneObject* AskedPicture() const;
  Engine::SceneObject* AskedShadow() const;
  int GoodRightAnimalIndex() const { return goodRightAnimalIndex; }
  bool AskedVoicePlaying() const;

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  Engine::SceneObject* pictureOf(int animal) const;
  Engine::SceneObject* shadowOf(int animal) const;
  void playAskedVoice() const;
  std::shared_ptr<KivUtils::Sound::SoundClip> askedVoice() const;
  void stopBlinking();
  void endGame();
  int indexOfCard(const ObjectSequence* card) const;

  bool canClick = false;
  std::optional<KivUtils::GameUtil::Randomizer> rndAnimal;
  std::optional<KivUtils::GameUtil::Randomizer> rndSelectedAnimal;
  std::optional<KivUtils::GameUtil::Randomizer> rndBadSelectedAnimal;
  int goodRightAnimalIndex = 0;
  int animalsAsked = 0;
  int setIndex = 0;
  int currentAnimalIndex = -1;
  std::vector<Engine::Vec3> rightSideAnimalOriginalPositions;
  std::vector<Engine::Vec3> animalsOriginalScale;  // per animal index; only the picture's own are used
  std::vector<int> selectedAnimalIndexes;
  Engine::RoutineHandle blinkAnimalShadowRoutine;
  std::vector<const ObjectSequence*> alreadyClicked;  // compared only, never dereferenced
  int cardsInPlay = 0;  // cards the chosen animals can fill with different animals
};
