#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CustomMainGameScript.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/ObjectTemplate.h"
#include "events/MouseEventType.h"
#include "events/ParticleSystemEvent.h"
#include "game_util/Randomizer.h"
#include "sound/GameSounds.h"
#include "visual/ObjectSequence.h"

// A matching game: three animals wait at the bottom, three homes hang at the top in shuffled
// places. Tapping an animal and then its home (or the other way round) sends the animal into its
// home; when all three are home the homes fly away with them and the next set comes in. After
// `roundsToAsk` sets a celebration plays and the game ends.
//
// Each animal and home object is an ObjectSequence whose child k belongs to set k. An animal and a
// home belong together when the second "_" piece of their lower-case names is the same
// ("animal_dog" and "home_dog").
class AnimalHomes : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  using ObjectSequence = KivUtils::Visual::ObjectSequence;
  using SceneObjects = KivUtils::Visual::MultiDimensionalSceneObjectArray;
  using Animators = KivUtils::Visual::MultiDimensionalAnimatorArray;

  std::shared_ptr<Engine::AudioClip> _clickFXClip;
  Engine::TemplateRef goodEffect;     // a ParticleSystemCleaner
  Engine::TemplateRef endGameEffect;  // a ParticleSystemCleaner
  std::vector<Engine::Handle<ObjectSequence>> animals;
  std::vector<SceneObjects> animalHighlights;  // [animal][set]
  std::vector<SceneObjects> animalSmileys;     // [animal][set]
  std::vector<Animators> animalAnimators;      // [animal][set], states "default" and "idle"
  std::vector<Engine::Handle<ObjectSequence>> holes;
  std::vector<SceneObjects> holeHighlights;    // [home][set]
  std::vector<SceneObjects> holeGoInPosition;  // [home][set]: where the animal jumps to
  std::vector<Engine::Handle<Engine::SceneObject>> animalPositions;  // not read by the game
  std::vector<Engine::Handle<Engine::SceneObject>> holePositions;    // not read by the game
  float moveTime = 1;
  float animalMoveTime = 2;
  float animalAnimatorTimeMin = 2;
  float animalAnimatorTimeMax = 5;
  int roundsToAsk = 3;
  float animalStartYPos = 0;
  float holeStartYPos = 0;

  static void Describe(Engine::Fields<AnimalHomes>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("_clickFXClip", &AnimalHomes::_clickFXClip)("goodEffect", &AnimalHomes::goodEffect)(
        "endGameEffect", &AnimalHomes::endGameEffect)("animals", &AnimalHomes::animals)(
        "animalHighlights", &AnimalHomes::animalHighlights)("animalSmileys", &AnimalHomes::animalSmileys)(
        "animalAnimators", &AnimalHomes::animalAnimators)("holes", &AnimalHomes::holes)(
        "holeHighlights", &AnimalHomes::holeHighlights)("holeGoInPosition", &AnimalHomes::holeGoInPosition)(
        "animalPositions", &AnimalHomes::animalPositions)("holePositions", &AnimalHomes::holePositions)(
        "moveTime", &AnimalHomes::moveTime)("animalMoveTime", &AnimalHomes::animalMoveTime)(
        "animalAnimatorTimeMin", &AnimalHomes::animalAnimatorTimeMin)(
        "animalAnimatorTimeMax", &AnimalHomes::animalAnimatorTimeMax)("roundsToAsk", &AnimalHomes::roundsToAsk)(
        "animalStartYPos", &AnimalHomes::animalStartYPos)("holeStartYPos", &AnimalHomes::holeStartYPos);
  }

  void DoAsk();
  void RandomizePositions();
  static bool AnimalAndHolePositionAreTheSame(const std::vector<int>& animalPositionIndexes,
                                              const std::vector<int>& holePositionIndexes);
  void HoleClicked(ObjectSequence* target, KivUtils::Events::MouseEventType type);
  void AnimalClicked(ObjectSequence* target, KivUtils::Events::MouseEventType type);
  void BadClick(ObjectSequence* target);
  void AnimalMoveDone();
  Engine::Routine PlayAnimationsRoutine(float spawnTime);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // The matching key of an animal or home object; empty when its name has no second "_" piece.
  static std::string KeyOf(const std::string& objectName);

  // Read-only views for tests and tools.
  int RoundsAsked() const { return roundsAsked; }
  int AnimalsMatched() const { return animalsMatched; }
  bool CanClick() const { return canClick; }
  int AnimalTypeIndex() const { return animalTypeIndex; }
  ObjectSequence* AnimalSelected() const { return animalSelected.Get(); }
  ObjectSequence* HoleSelected() const { return holeSelected.Get(); }
  // An animal still waiting and its home; with one of a pair selected, the other one.
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  int indexOf(const std::vector<Engine::Handle<ObjectSequence>>& list, const ObjectSequence* target) const;
  Engine::SceneObject* shownOf(const std::vector<SceneObjects>& table, int index) const;
  Engine::AnimationController* animatorOf(int animalIndex) const;
  void setShown(const std::vector<SceneObjects>& table, int index, bool shown) const;
  void playState(int animalIndex, const char* state) const;
  static bool contains(const std::vector<Engine::Handle<ObjectSequence>>& list, const ObjectSequence* target);
  void selectionClicked(ObjectSequence* target, bool isAnimal);
  void rightPair(int animalIndex, int holeIndex);
  void startIdleAnimations(float spawnTime);

  int roundsAsked = 0;
  int animalsMatched = 0;
  bool canClick = false;
  std::optional<KivUtils::GameUtil::Randomizer> rndAnimal;
  std::optional<KivUtils::GameUtil::Randomizer> rndAnimalPosition;
  std::optional<KivUtils::GameUtil::Randomizer> rndHolePosition;
  int animalTypeIndex = 0;
  Engine::Handle<ObjectSequence> animalSelected;
  Engine::Handle<ObjectSequence> holeSelected;
  std::vector<Engine::Handle<ObjectSequence>> alreadyClicked;
  // Animals and homes paired in the current set: they take no more taps until the next set.
  std::vector<Engine::Handle<ObjectSequence>> matched;
  std::vector<Engine::Vec3> animalOriginalScale;
  std::vector<Engine::Vec3> animalOriginalPositions;
  std::vector<Engine::Vec3> holeOriginalPositions;
  Engine::RoutineHandle playAnimationsRoutine;

  std::shared_ptr<KivUtils::Sound::SoundClip> _clickFXSoundclip;
};
