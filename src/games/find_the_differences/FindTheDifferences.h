#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "app/CustomMainGameScript.h"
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

// Two copies of one picture side by side. Each counter circle stands for one element that is
// missing or shown in another colour on one side; a tap on either copy of it pulses both, undoes
// the difference and lights a circle. A tap on an element that does not differ shakes it. Which
// picture, which elements and which side are drawn anew for every game.
//
// The elements of a picture are listed alike in `leftSideImages` and `rightSideImages`. An element
// whose name contains "color" carries an ObjectSequence: child 0 its own look, child 1 the other
// colour; any other element differs by being hidden.
class FindTheDifferences : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  using ObjectSequence = KivUtils::Visual::ObjectSequence;
  using SceneObjects = KivUtils::Visual::MultiDimensionalSceneObjectArray;

  Engine::TemplateRef goodEffect;  // ParticleSystemCleaner templates
  Engine::TemplateRef badEffect;
  Engine::TemplateRef endGameEffect;
  std::vector<Engine::Handle<Engine::SceneObject>> circles;
  std::vector<Engine::Handle<Engine::SceneObject>> circleHighlights;
  Engine::Handle<ObjectSequence> set;
  std::vector<SceneObjects> leftSideImages;
  std::vector<SceneObjects> rightSideImages;
  float moveTime = 1;

  static void Describe(Engine::Fields<FindTheDifferences>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("goodEffect", &FindTheDifferences::goodEffect)("badEffect", &FindTheDifferences::badEffect)(
        "endGameEffect", &FindTheDifferences::endGameEffect)("circles", &FindTheDifferences::circles)(
        "circleHighlights", &FindTheDifferences::circleHighlights)("set", &FindTheDifferences::set)(
        "leftSideImages", &FindTheDifferences::leftSideImages)("rightSideImages", &FindTheDifferences::rightSideImages)(
        "moveTime", &FindTheDifferences::moveTime);
  }

  void DoAsk();
  void LeftImageClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void RightImageClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void GoodEffectDone(KivUtils::Events::ParticleSystemEvent* target);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // Read-only views for tests and tools.
  bool CanClick() const { return canClick; }
  int SetIndex() const { return setIndex; }
  int DifferencesFound() const { return differencesFound; }
  int DifferencesToFind() const { return differencesToFind; }
  // The element indexes that differ, in the order drawn, and the copy that was changed (true: left).
  const std::vector<int>& DifferentIndexes() const { return differentIndexes; }
  const std::vector<bool>& ChangedOnLeft() const { return changedOnLeft; }
  // Whether element i of the picture shown still differs between the copies.
  bool StillDiffers(int i) const;
  Engine::SceneObject* LeftElement(int i) const { return elementOf(leftSideImages, i); }
  Engine::SceneObject* RightElement(int i) const { return elementOf(rightSideImages, i); }
  int ElementCount() const { return elementCount; }
  // The copies in view of one difference still to find.
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;

 protected:
  void OnStart() override;

 private:
  void imageClicked(Engine::SceneObject* target, bool left);
  void found(Engine::SceneObject* target, Engine::SceneObject* other, bool left);
  void wrong(Engine::SceneObject* target);
  void pulse(Engine::SceneObject* element);
  void endGame();
  Engine::SceneObject* elementOf(const std::vector<SceneObjects>& sides, int i) const;
  int indexOf(const std::vector<SceneObjects>& sides, const Engine::SceneObject* target) const;
  static ObjectSequence* looksOf(Engine::SceneObject* element);

  bool canClick = false;
  std::optional<KivUtils::GameUtil::Randomizer> rndSetImage;
  int setIndex = 0;
  int elementCount = 0;  // elements of the picture shown present on both sides
  int differencesToFind = 0;
  Engine::Vec3 setOriginalPosition;
  std::vector<Engine::Vec3> circlesOriginalPositions;
  std::vector<const Engine::SceneObject*> alreadyClicked;  // compared only, never dereferenced
  std::vector<const Engine::SceneObject*> differentImages;  // both copies of every difference
  std::vector<int> differentIndexes;
  std::vector<bool> changedOnLeft;
  int differencesFound = 0;
};
