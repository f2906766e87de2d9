#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "app/CustomMainGameScript.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/ObjectTemplate.h"
#include "events/MouseEventType.h"
#include "events/ParticleSystemEvent.h"
#include "game_util/Randomizer.h"
#include "sound/GameSounds.h"
#include "visual/ObjectSequence.h"

// A tapping game: vegetables and things that do not belong in a salad are thrown in arcs from the
// spawn points to the mirrored side. A tapped vegetable bursts into its own effect and flies into
// the bowl, whose filling rises; a tapped wrong thing goes with the bad sound. After `toAsk`
// vegetables the bowl is full, twenty vegetables are thrown in celebration and the outro follows.
//
// A thrown element (elementTemplate) shows child 0 for a vegetable and child 1 for a wrong thing;
// each of them carries an ObjectSequence of kinds.
class VegetableNinja : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  using ObjectSequence = KivUtils::Visual::ObjectSequence;

  Engine::TemplateRef badEffect;  // ParticleSystemCleaner templates
  Engine::TemplateRef endGameEffect;
  Engine::TemplateRef elementTemplate;
  std::vector<Engine::Handle<Engine::SceneObject>> elementSpawnPoints;
  std::vector<Engine::TemplateRef> elementEffects;  // one burst per vegetable kind
  Engine::Handle<Engine::SceneObject> saladFillTransform;
  Engine::Handle<Engine::SceneObject> bowlMiddlePosition;
  float moveTime = 5;
  float spawnElementTimeMin = 3;
  float jumpPowerMin = 0.3f;
  float jumpPowerMax = 5;
  int toAsk = 15;

  static void Describe(Engine::Fields<VegetableNinja>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("badEffect", &VegetableNinja::badEffect)("endGameEffect", &VegetableNinja::endGameEffect)(
        "elementTemplate", &VegetableNinja::elementTemplate)("elementSpawnPoints", &VegetableNinja::elementSpawnPoints)(
        "elementEffects", &VegetableNinja::elementEffects)("saladFillTransform", &VegetableNinja::saladFillTransform)(
        "bowlMiddlePosition", &VegetableNinja::bowlMiddlePosition)("moveTime", &VegetableNinja::moveTime)(
        "spawnElementTimeMin", &VegetableNinja::spawnElementTimeMin)("jumpPowerMin", &VegetableNinja::jumpPowerMin)(
        "jumpPowerMax", &VegetableNinja::jumpPowerMax)("toAsk", &VegetableNinja::toAsk);
  }

  static constexpr int kWrongKinds = 4;
  static constexpr int kCelebrationThrows = 20;

  Engine::Routine SpawnElement(float waitTime);
  void Launch(Engine::SceneObject* element, float duration);
  void ElementClicked(ObjectSequence* target, KivUtils::Events::MouseEventType type);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // Whether an element shows a vegetable, and which kind it shows.
  static bool IsVegetable(const ObjectSequence& element) { return element.CurrentChildIndex() == 0; }
  static int KindOf(const ObjectSequence& element);

  // Read-only views for tests and tools.
  bool CanClick() const { return canClick; }
  int Asked() const { return asked; }
  bool Ended() const { return ended; }
  float FillIncreaseAmount() const { return fillIncreaseAmount; }
  float SpawnElementTimeMax() const { return spawnElementTimeMax; }
  int Thrown() const { return thrown; }
  std::vector<ObjectSequence*> Elements() const;  // thrown and still flying
  // The looks of the flying vegetables (the thrown elements themselves are tweened).
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;

 protected:
  void OnStart() override;

 private:
  void restartThrowing(float waitTime);
  void vegetable(ObjectSequence* element);
  void intoTheBowl(Engine::Handle<Engine::SceneObject> element);
  void bowlFull();
  Engine::SceneObject* throwOne(int lookChild, int kind, float duration);

  float spawnElementTimeMax = 2.5f;
  bool canClick = false;
  bool ended = false;
  std::optional<KivUtils::GameUtil::Randomizer> rndGoodElement;
  std::optional<KivUtils::GameUtil::Randomizer> rndBadElement;
  std::optional<KivUtils::GameUtil::Randomizer> rndGoodOrBad;
  std::optional<KivUtils::GameUtil::Randomizer> rndSpawnPosition;
  int asked = 0;
  int thrown = 0;
  Engine::RoutineHandle spawnElementRoutine;
  float fillIncreaseAmount = 0;
  std::vector<Engine::Handle<ObjectSequence>> flying;
};
