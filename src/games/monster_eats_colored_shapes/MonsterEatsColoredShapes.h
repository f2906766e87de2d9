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
#include "sound/GameSounds.h"
#include "visual/ObjectSequence.h"

// A sorting game: a monster of one colour rises and shapes of every colour glide past in a line.
// A shape of the monster's colour that is tapped flies into its mouth and fills the gauge in its
// body by one share; after `coloredFormsToAsk` eaten shapes new ones come grey, so the last ones
// are told by their shape alone. A full monster wobbles and sinks and the next one comes; after
// every monster a celebration plays and the outro follows.
//
// The monster's children are the monster kinds; a shape (formTemplate) shows its colour, indexed
// like the kinds, and each colour child shows its own look (child 0) or its grey look (child 1).
class MonsterEatsColoredShapes : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  using ObjectSequence = KivUtils::Visual::ObjectSequence;

  std::shared_ptr<Engine::AudioClip> _eatingFXClip;
  Engine::TemplateRef goodEffect;  // ParticleSystemCleaner templates
  Engine::TemplateRef badEffect;
  Engine::TemplateRef endGameEffect;
  Engine::Handle<ObjectSequence> monster;
  std::vector<Engine::Handle<Engine::SceneObject>> monsterFills;  // per kind: local y scale 0 … 1
  std::vector<Engine::Handle<Engine::AnimationController>> monsterAnimators;  // per kind, state "eat"
  Engine::Handle<Engine::SceneObject> formSpawnPoint;
  Engine::TemplateRef formTemplate;
  int coloredFormsToAsk = 5;
  int greyFormsToAsk = 3;
  float formSpawnTime = 1;
  float formMoveTime = 5;
  float formMoveToMonsterTime = 0.5f;
  float formEndPoint = -11;
  float monsterHideY = -9;

  static void Describe(Engine::Fields<MonsterEatsColoredShapes>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("_eatingFXClip", &MonsterEatsColoredShapes::_eatingFXClip)("goodEffect", &MonsterEatsColoredShapes::goodEffect)(
        "badEffect", &MonsterEatsColoredShapes::badEffect)("endGameEffect", &MonsterEatsColoredShapes::endGameEffect)(
        "monster", &MonsterEatsColoredShapes::monster)("monsterFills", &MonsterEatsColoredShapes::monsterFills)(
        "monsterAnimators", &MonsterEatsColoredShapes::monsterAnimators)(
        "formSpawnPoint", &MonsterEatsColoredShapes::formSpawnPoint)("formTemplate", &MonsterEatsColoredShapes::formTemplate)(
        "coloredFormsToAsk", &MonsterEatsColoredShapes::coloredFormsToAsk)(
        "greyFormsToAsk", &MonsterEatsColoredShapes::greyFormsToAsk)("formSpawnTime", &MonsterEatsColoredShapes::formSpawnTime)(
        "formMoveTime", &MonsterEatsColoredShapes::formMoveTime)(
        "formMoveToMonsterTime", &MonsterEatsColoredShapes::formMoveToMonsterTime)(
        "formEndPoint", &MonsterEatsColoredShapes::formEndPoint)("monsterHideY", &MonsterEatsColoredShapes::monsterHideY);
  }

  void DoAsk();
  Engine::Routine SpawnForm(float waitTime);
  void FormClicked(ObjectSequence* target, KivUtils::Events::MouseEventType type);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // The colour a shape shows, and whether it shows its grey look.
  static int ColorOf(const ObjectSequence& form) { return static_cast<int>(form.CurrentChildIndex()); }
  static bool IsGrey(const ObjectSequence& form);

  // Read-only views for tests and tools.
  bool CanClick() const { return canClick; }
  int CurrentMonsterIndex() const { return currentMonsterIndex; }
  int FormsClicked() const { return formsClicked; }
  int MonstersFed() const { return monstersFed; }
  float MonsterIncreaseAmount() const { return monsterIncreaseAmount; }
  Engine::Vec3 MonsterOriginalPosition() const { return monsterOriginalPosition; }
  Engine::SceneObject* CurrentFill() const;
  std::vector<ObjectSequence*> Forms() const;  // spawned for this monster and not yet gone
  // The looks of the gliding shapes of the monster's colour (the shapes themselves are tweened).
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;

 protected:
  void OnStart() override;

 private:
  void rightForm(ObjectSequence* form);
  void eaten(Engine::Handle<ObjectSequence> form);
  void monsterFull();

  bool canClick = false;
  int formsClicked = 0;
  int monstersFed = 0;
  int currentMonsterIndex = 0;
  float monsterIncreaseAmount = 0.125f;
  std::optional<KivUtils::GameUtil::Randomizer> rndMonster;
  std::optional<KivUtils::GameUtil::Randomizer> rndForm;
  Engine::RoutineHandle spawnFormRoutine;
  std::vector<Engine::Handle<ObjectSequence>> spawnFormList;
  Engine::Vec3 monsterOriginalPosition;

  std::shared_ptr<KivUtils::Sound::SoundClip> _eatingFXSoundclip;
};
