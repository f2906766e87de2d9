#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "app/CustomMainGameScript.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Fields.h"
#include "engine/scene/ObjectTemplate.h"
#include "events/MouseEventType.h"
#include "events/ParticleSystemEvent.h"
#include "game_util/Randomizer.h"
#include "sound/GameSounds.h"
#include "visual/ObjectSequence.h"

// A making game in three stages. The flowers of a bouquet stand hidden behind question marks; a
// voice names a flower and the child picks it from a row of flower buttons: the question mark
// over one place shrinks and the named flower grows there, until every place is uncovered. Then
// the child picks any wrapping paper, then any decoration. Between stages the button board slides
// out to the right and back with the next row; at the end the finished bouquet stands alone in the
// middle under a celebration, and the outro follows.
//
// Flower kinds are indexed alike: voice clips and the children of every flower place; the
// stage-0 buttons carry the kinds' names in lower case. Papers and decorations are indexed like
// the buttons of their stage.
class DecorateFlowerPack : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  using ObjectSequence = KivUtils::Visual::ObjectSequence;
  using SceneObjects = KivUtils::Visual::MultiDimensionalSceneObjectArray;

  Engine::TemplateRef goodEffect;  // ParticleSystemCleaner templates
  Engine::TemplateRef badEffect;
  Engine::TemplateRef endGameEffect;
  std::vector<Engine::Handle<Engine::SceneObject>> questionMarks;
  std::vector<Engine::Handle<Engine::SceneObject>> questionMarkHighlights;
  std::vector<Engine::Handle<ObjectSequence>> flowers;
  std::vector<Engine::Handle<ObjectSequence>> papers;
  Engine::Handle<ObjectSequence> decor;
  std::vector<SceneObjects> answerButtons;  // per stage
  Engine::Handle<ObjectSequence> answerSequence;
  Engine::Handle<Engine::SceneObject> levelsParent;
  Engine::Handle<Engine::SceneObject> leaves;
  Engine::Handle<Engine::SceneObject> relistenButton;
  float moveTime = 1;
  // The bouquet as a whole, brought to the middle of the screen once it is finished (optional).
  Engine::Handle<Engine::SceneObject> bouquet;

  static void Describe(Engine::Fields<DecorateFlowerPack>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("goodEffect", &DecorateFlowerPack::goodEffect)("badEffect", &DecorateFlowerPack::badEffect)(
        "endGameEffect", &DecorateFlowerPack::endGameEffect)("questionMarks", &DecorateFlowerPack::questionMarks)(
        "questionMarkHighlights", &DecorateFlowerPack::questionMarkHighlights)("flowers", &DecorateFlowerPack::flowers)(
        "papers", &DecorateFlowerPack::papers)("decor", &DecorateFlowerPack::decor)(
        "answerButtons", &DecorateFlowerPack::answerButtons)("answerSequence", &DecorateFlowerPack::answerSequence)(
        "levelsParent", &DecorateFlowerPack::levelsParent)("leaves", &DecorateFlowerPack::leaves)(
        "relistenButton", &DecorateFlowerPack::relistenButton)("moveTime", &DecorateFlowerPack::moveTime)(
        "bouquet", &DecorateFlowerPack::bouquet);
  }

  static constexpr float kBoardOutX = 7;    // world x of the board slid out to the right
  static constexpr float kLeavesOutX = -16;  // world x of the leaves before they slide in

  void ShowQuestionMarks();
  void AskFlower();
  void FlowerButtonClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void FlowerRoundEndEffectDone(KivUtils::Events::ParticleSystemEvent* target);
  void AskPaper();
  void PaperButtonClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void PaperEffectDone(KivUtils::Events::ParticleSystemEvent* target);
  void AskDecor();
  void DecorButtonClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void DecorEffectDone(KivUtils::Events::ParticleSystemEvent* target);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);
  void RelistenButtonClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);

  // Read-only views for tests and tools.
  bool CanClick() const { return canClick; }
  int LevelIndex() const { return levelIndex; }
  int AskedIndex() const { return askedIndex; }
  int AskedFlowersCount() const { return askedFlowersCount; }
  // The flower kind shown at the place asked (an index into the kinds), or -1 outside stage 1.
  int AskedFlower() const;
  // The stage-0 button that answers the question asked now, or null.
  Engine::SceneObject* RightFlowerButton() const;
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;
  bool AskedVoicePlaying() const;

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  // Slides the board out, shows the next stage's row and slides it back; then `then`.
  void ChangeLevel(void (DecorateFlowerPack::*then)());
  std::shared_ptr<KivUtils::Sound::SoundClip> askedVoice() const;
  void subscribeButtons(int stage, void (DecorateFlowerPack::*handler)(Engine::SceneObject*, KivUtils::Events::MouseEventType));
  int indexOfButton(int stage, const Engine::SceneObject* button) const;
  // Spawns an effect; `done` runs when it is over (at once, with a warning, for an effect
  // without its done event).
  void spawnThen(const Engine::TemplateRef& effect, Engine::Vec3 at,
                 void (DecorateFlowerPack::*done)(KivUtils::Events::ParticleSystemEvent*));
  void showInstruction();
  std::shared_ptr<Engine::AudioClip> introInstruction() const;

  bool canClick = false;
  std::optional<KivUtils::GameUtil::Randomizer> rndElement;
  std::optional<KivUtils::GameUtil::Randomizer> rndFlower;
  int levelIndex = 0;
  Engine::Vec3 levelsParentOriginalPosition;
  Engine::Vec3 leavesParentOriginalPosition;
  int askedIndex = -1;
  int askedFlowersCount = 0;
  bool flowerAsked = false;  // a flower is named and not yet found
  std::vector<Engine::Handle<Engine::SceneObject>> subscribed;  // buttons whose events reach us
};
