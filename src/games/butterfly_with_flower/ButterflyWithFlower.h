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

// A colour-matching game: flowers rise from the bottom and a butterfly of one colour flutters
// along its path. Tapping the flower of its colour makes the butterfly turn to it and settle on
// it; the flowers sink with it and the next butterfly comes. Level 1 asks the colours of flowers
// 0 to 2, level 2 those of flowers 3 and up, each once; then a celebration and the outro.
//
// Flower k has colour k; the butterfly template's ObjectSequence child k is the butterfly of that
// colour, and the template carries the path animation (TweenPath) of its flight.
class ButterflyWithFlower : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  Engine::TemplateRef goodEffect;  // ParticleSystemCleaner templates
  Engine::TemplateRef badEffect;
  Engine::TemplateRef endGameEffect;
  Engine::TemplateRef butterflyTemplate;
  Engine::Handle<Engine::SceneObject> butterflySpawnPoint;
  std::vector<Engine::Handle<Engine::SceneObject>> flowers;
  float moveTime = 1;
  float butterflyMoveToFlowerTime = 3;

  static void Describe(Engine::Fields<ButterflyWithFlower>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("goodEffect", &ButterflyWithFlower::goodEffect)("badEffect", &ButterflyWithFlower::badEffect)(
        "endGameEffect", &ButterflyWithFlower::endGameEffect)("butterflyTemplate", &ButterflyWithFlower::butterflyTemplate)(
        "butterflySpawnPoint", &ButterflyWithFlower::butterflySpawnPoint)("flowers", &ButterflyWithFlower::flowers)(
        "moveTime", &ButterflyWithFlower::moveTime)("butterflyMoveToFlowerTime", &ButterflyWithFlower::butterflyMoveToFlowerTime);
  }

  void StartGame();
  void SpawnButerfly();
  void FlowerClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void ButterflyMoveDone();
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  static constexpr float kHiddenY = -9;

  // Read-only views for tests and tools.
  bool CanClick() const { return canClick; }
  // The flower of the butterfly's colour.
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;
  int Level() const { return level; }
  int FlowersShown() const { return flowersShown; }
  int ButterFlyColorIndex() const { return butterFlyColorIndex; }
  Engine::SceneObject* SpawnedButterfly() const { return spawnedButterfly.Get(); }
  int ButterfliesSpawned() const { return butterfliesSpawned; }
  bool AlreadyClicked(const Engine::SceneObject* flower) const;
  Engine::Vec3 FlowerOriginalPosition(std::size_t i) const { return flowerOriginalPositions.at(i); }

 protected:
  void OnStart() override;

 private:
  int flowerIndex(const Engine::SceneObject* flower) const;
  void pathDone();
  void endGame();

  bool canClick = false;
  std::optional<KivUtils::GameUtil::Randomizer> rndColor;
  std::vector<Engine::Vec3> flowerOriginalPositions;
  std::vector<Engine::Handle<Engine::SceneObject>> alreadyClicked;
  int butterFlyColorIndex = 0;
  Engine::Handle<Engine::SceneObject> spawnedButterfly;
  int butterfliesSpawned = 0;
  int level = 0;
  int flowersToShow = 3;
  int flowersShown = 0;
  int maxFlowers = 3;
  int startI = 0;

};
