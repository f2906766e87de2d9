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

// A two-step game about jobs: a row of people rises, a voice names a job and the child taps the
// person with that job; the others leave, the person slides to the first place and a row of
// circles grows, each with a job's tool; the tool of the same job flies into the person, who then
// sinks away. Every job is asked once, then a celebration and the outro. People cheer at a right
// answer and look cross at a wrong one.
//
// Jobs are indexed alike: voice clips, the children of every person place and of every circle.
class DiscoverJobs : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  using ObjectSequence = KivUtils::Visual::ObjectSequence;
  using Animators = KivUtils::Visual::MultiDimensionalAnimatorArray;

  std::shared_ptr<Engine::AudioClip> _goodTwoFXClip;  // the chosen person or circle arrives
  Engine::TemplateRef goodEffect;  // ParticleSystemCleaner templates
  Engine::TemplateRef bigGoodEffect;
  Engine::TemplateRef badEffect;
  Engine::TemplateRef endGameEffect;
  std::vector<Engine::Handle<ObjectSequence>> jobHumans;
  std::vector<Engine::Handle<ObjectSequence>> jobCircles;
  std::vector<Animators> humanAnimators;  // [place][job], states "happy" and "angry"
  Engine::Handle<Engine::SceneObject> relistenButton;
  float moveTime = 1;

  static void Describe(Engine::Fields<DiscoverJobs>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("_goodTwoFXClip", &DiscoverJobs::_goodTwoFXClip)("goodEffect", &DiscoverJobs::goodEffect)(
        "bigGoodEffect", &DiscoverJobs::bigGoodEffect)("badEffect", &DiscoverJobs::badEffect)(
        "endGameEffect", &DiscoverJobs::endGameEffect)("jobHumans", &DiscoverJobs::jobHumans)(
        "jobCircles", &DiscoverJobs::jobCircles)("humanAnimators", &DiscoverJobs::humanAnimators)(
        "relistenButton", &DiscoverJobs::relistenButton)("moveTime", &DiscoverJobs::moveTime);
  }

  void DoAsk();
  void JobHumanClicked(ObjectSequence* target, KivUtils::Events::MouseEventType type);
  void ShowCircles();
  void JobCircleClicked(ObjectSequence* target, KivUtils::Events::MouseEventType type);
  void BigGoodEffectDone(KivUtils::Events::ParticleSystemEvent* target);
  void RelistenButtonClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // Read-only views for tests and tools.
  bool CanClickHuman() const { return canClickHuman; }
  bool CanClickCircle() const { return canClickCircle; }
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;
  int CurrentJobIndex() const { return currentJobIndex; }
  int GoodJobIndex() const { return goodJobIndex; }
  int JobsAsked() const { return jobsAsked; }
  ObjectSequence* GoodJobHuman() const { return goodJobHuman.Get(); }
  bool AskedVoicePlaying() const;

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  int indexOf(const std::vector<Engine::Handle<ObjectSequence>>& list, const ObjectSequence* target) const;
  int drawDistractor(std::vector<int>& used);
  void playAll(const char* state) const;
  std::shared_ptr<KivUtils::Sound::SoundClip> askedVoice() const;
  void playAskedVoice() const;
  void endGame();
  void arrived(const Engine::Vec3& at);

  bool canClickHuman = false;
  bool canClickCircle = false;
  std::optional<KivUtils::GameUtil::Randomizer> rndJobHuman;
  std::optional<KivUtils::GameUtil::Randomizer> rndBadJobHuman;
  std::optional<KivUtils::GameUtil::Randomizer> rndPosition;
  std::optional<KivUtils::GameUtil::Randomizer> rndJobCircle;
  int currentJobIndex = -1;
  int goodJobIndex = 0;
  int jobsAsked = 0;
  std::vector<Engine::Vec3> jobHumanOriginalPositions;
  std::vector<Engine::Vec3> jobCircleOriginalPositions;
  Engine::Handle<ObjectSequence> goodJobHuman;
  std::shared_ptr<KivUtils::Sound::SoundClip> _goodTwoFXSoundclip;
};
