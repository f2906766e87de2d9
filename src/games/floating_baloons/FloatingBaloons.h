#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "app/CustomMainGameScript.h"
#include "engine/audio/AudioClip.h"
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

// A recognition game: a face is shown at the top and balloons rise from the bottom, each with a
// face, about half of them the face asked. A right balloon flies away with a sparkle, any other
// one pops. Every `baloonsToPopPerFace` right balloons the face changes; after every face has been
// asked once the balloons freeze, a celebration plays and the outro follows.
//
// A balloon (baloonTemplate) has its colours as an ObjectSequence on child 0 and its faces, indexed
// like the children of askedFace, as an ObjectSequence on child 1.
class FloatingBaloons : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  using ObjectSequence = KivUtils::Visual::ObjectSequence;

  std::shared_ptr<Engine::AudioClip> _good2FXClip;
  std::shared_ptr<Engine::AudioClip> _popFXClip;
  Engine::TemplateRef goodEffect;     // ParticleSystemCleaner templates
  Engine::TemplateRef bigGoodEffect;
  Engine::TemplateRef endGameEffect;
  std::vector<Engine::Handle<Engine::SceneObject>> spawnPoints;
  Engine::Handle<ObjectSequence> askedFace;
  Engine::TemplateRef baloonTemplate;
  std::vector<Engine::TemplateRef> baloonPopEffects;  // one per balloon colour
  float baloonEndPointY = 9;
  float moveTimeMin = 3;
  float moveTimeMax = 6;
  float spawnTimeMin = 0.5f;
  float spawnTimeMax = 2;
  int baloonsToPopPerFace = 5;

  static void Describe(Engine::Fields<FloatingBaloons>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("_good2FXClip", &FloatingBaloons::_good2FXClip)("_popFXClip", &FloatingBaloons::_popFXClip)("goodEffect", &FloatingBaloons::goodEffect)(
        "bigGoodEffect", &FloatingBaloons::bigGoodEffect)("endGameEffect", &FloatingBaloons::endGameEffect)(
        "spawnPoints", &FloatingBaloons::spawnPoints)("askedFace", &FloatingBaloons::askedFace)(
        "baloonTemplate", &FloatingBaloons::baloonTemplate)("baloonPopEffects", &FloatingBaloons::baloonPopEffects)(
        "baloonEndPointY", &FloatingBaloons::baloonEndPointY)("moveTimeMin", &FloatingBaloons::moveTimeMin)(
        "moveTimeMax", &FloatingBaloons::moveTimeMax)("spawnTimeMin", &FloatingBaloons::spawnTimeMin)(
        "spawnTimeMax", &FloatingBaloons::spawnTimeMax)("baloonsToPopPerFace", &FloatingBaloons::baloonsToPopPerFace);
  }

  void DoAsk();
  Engine::Routine SpawnBaloon(float waitTime);
  void BaloonClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void EndGame();
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // What a balloon shows.
  static ObjectSequence* ColorsOf(const Engine::SceneObject& baloon);
  static ObjectSequence* FacesOf(const Engine::SceneObject& baloon);

  // The faces of the rising balloons that show the face asked (the balloons themselves are tweened).
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;
  // Read-only views for tests and tools.
  bool CanClick() const { return canClick; }
  int CurrentFaceIndex() const { return currentFaceIndex; }
  int BallonsPoped() const { return ballonsPoped; }
  int FacesAsked() const { return facesAsked; }
  bool Ended() const { return ended; }
  int OrderInLayer() const { return orderInLayer; }
  std::vector<Engine::SceneObject*> Baloons() const;

 protected:
  void OnStart() override;

 private:
  void rightBaloon(Engine::SceneObject* baloon);
  void wrongBaloon(Engine::SceneObject* baloon);
  void flownAway(Engine::Handle<Engine::SceneObject> baloon, int face);
  void changeFace();
  void removeFromList(const Engine::SceneObject* baloon);

  bool canClick = false;
  bool changing = false;  // the face is being swapped
  bool ended = false;
  std::optional<KivUtils::GameUtil::Randomizer> rndFace;
  std::optional<KivUtils::GameUtil::Randomizer> rndBaloonFace;
  std::optional<KivUtils::GameUtil::Randomizer> rndBaloonColor;
  std::optional<KivUtils::GameUtil::Randomizer> rndSpawnPoint;
  int currentFaceIndex = 0;
  int facesAsked = 0;
  int ballonsPoped = 0;
  Engine::RoutineHandle spawnBaloonRoutine;
  std::vector<Engine::Handle<Engine::SceneObject>> spawnBaloonList;
  int orderInLayer = 1;

  std::shared_ptr<KivUtils::Sound::SoundClip> _good2FXSoundclip;
  std::shared_ptr<KivUtils::Sound::SoundClip> _popFXSoundclip;
};
