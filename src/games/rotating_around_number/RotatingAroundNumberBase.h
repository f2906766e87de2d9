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
#include "games/rotating_around_number/RotationCopntroller.h"
#include "sound/GameSounds.h"

// A counting carousel: groups of things circle a number; the group with that many things flies
// into the number and raises a gauge, a wrong group pops. When the gauge is full enough the game
// ends. The two variants differ in how a group shows its things.
class RotatingAroundNumberBase : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  std::shared_ptr<Engine::AudioClip> _popFXClip;
  Engine::TemplateRef goodEffect;  // ParticleSystemCleaner templates
  Engine::TemplateRef badEffect;
  Engine::TemplateRef endGameEffect;
  Engine::Handle<Engine::SceneObject> numberTransform;  // where right groups fly
  std::vector<Engine::Handle<Engine::SceneObject>> elements;
  std::vector<Engine::Handle<RotationCopntroller>> elementRotationControllers;
  Engine::Handle<Engine::SceneObject> fill;  // the gauge; its local y scale grows
  int numberInCenter = 1;
  int toAsk = 6;

  static void Describe(Engine::Fields<RotatingAroundNumberBase>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("_popFXClip", &RotatingAroundNumberBase::_popFXClip)(
        "goodEffect", &RotatingAroundNumberBase::goodEffect)("badEffect", &RotatingAroundNumberBase::badEffect)(
        "endGameEffect", &RotatingAroundNumberBase::endGameEffect)("numberTransform", &RotatingAroundNumberBase::numberTransform)(
        "elements", &RotatingAroundNumberBase::elements)(
        "elementRotationControllers", &RotatingAroundNumberBase::elementRotationControllers)(
        "fill", &RotatingAroundNumberBase::fill)("numberInCenter", &RotatingAroundNumberBase::numberInCenter)(
        "toAsk", &RotatingAroundNumberBase::toAsk);
  }

  // How long a new carousel grows, and the pause before it turns and takes taps.
  static constexpr float kGrowTime = 1;
  static constexpr double kStartAfter = 1.01;
  static constexpr float kShrinkTime = 0.5f;
  static constexpr double kNextCarouselAfter = 0.501;

  void DoAsk();
  void ElementClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // Read-only views for tests and tools.
  bool CanClick() const { return canClick; }
  float FillAmount() const { return fillAmount; }
  // The group with as many things as the number in the middle.
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;
  int Carousels() const { return carousels; }
  // The gauge height reached so far (the gauge picture eases towards it).
  float GaugeLevel() const { return gaugeLevel; }
  int CountOf(int group) const;
  const std::vector<Engine::Vec3>& OriginalPositions() const { return elementOriginalPositions; }
  // The gauge height at which the game ends, and the scale a shown group grows to.
  virtual float EndThreshold() const = 0;
  virtual float GroupScale() const = 0;
  // The counts a group can hold.
  virtual int MinCount() const = 0;
  virtual int MaxCount() const = 0;

 protected:
  void OnStart() override;
  void OnDestroyed() override;

  // The variant's own randomizers and checks; false when the scene cannot be played.
  virtual bool PrepareVariant() = 0;
  // Before a group's count is drawn: its look (colour) and every object slot hidden.
  virtual void ResetGroup(int group) = 0;
  virtual void ShowObjects(int group, int count) = 0;

  std::optional<KivUtils::GameUtil::Randomizer> rndNumber;

 private:
  int indexOf(const Engine::SceneObject* target) const;
  RotationCopntroller* controller(int group) const;
  void rightGroupArrived(int group);
  void endGame();
  void spawnAt(const Engine::TemplateRef& effect, Engine::Vec3 at) const;

  bool canClick = false;
  bool ready = false;
  float fillAmount = 0;
  float gaugeLevel = 0;
  int carousels = 0;
  std::vector<Engine::Vec3> elementOriginalPositions;

  std::shared_ptr<KivUtils::Sound::SoundClip> _popFXSoundclip;
};
