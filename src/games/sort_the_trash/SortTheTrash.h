#pragma once
#include <memory>
#include <optional>
#include <string>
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
#include "sound/SoundClip.h"
#include "visual/ObjectSequence.h"

// A steering game: a piece of trash shows up above the blinking arrow of one can; the child taps
// the wheel round to that can before the piece reaches the pipes. The right way, the piece drops
// into its can; the wrong way, it bursts and another comes. Ten pieces sorted end the game.
//
// A trash kind belongs to a can by name: the first "_" piece of the kind's name (lower case) is
// the second "_" piece of the can's name ("paper_Newspaper" goes into "Can_paper").
class SortTheTrash : public CustomMainGameScript, public KivUtils::Sound::GameSounds {
 public:
  std::shared_ptr<Engine::AudioClip> _clickFXClip;  // a wheel turn
  Engine::TemplateRef goodEffect;  // ParticleSystemCleaner templates
  Engine::TemplateRef badEffect;
  Engine::TemplateRef endGameEffect;
  Engine::Handle<KivUtils::Visual::ObjectSequence> trash;  // its children are the trash kinds
  std::vector<Engine::Handle<Engine::SceneObject>> blinkingArrows;
  Engine::Handle<Engine::SceneObject> rotateWheel;
  std::vector<Engine::Handle<Engine::SceneObject>> trashCans;
  float moveTime = 1;
  int toAsk = 10;
  std::vector<float> rotateWheelAngles;

  static void Describe(Engine::Fields<SortTheTrash>& f) {
    f.Inherit<CustomMainGameScript>().Inherit<KivUtils::Sound::GameSounds>();
    f("_clickFXClip", &SortTheTrash::_clickFXClip)("goodEffect", &SortTheTrash::goodEffect)(
        "badEffect", &SortTheTrash::badEffect)("endGameEffect", &SortTheTrash::endGameEffect)("trash", &SortTheTrash::trash)(
        "blinkingArrows", &SortTheTrash::blinkingArrows)("rotateWheel", &SortTheTrash::rotateWheel)(
        "trashCans", &SortTheTrash::trashCans)("moveTime", &SortTheTrash::moveTime)("toAsk", &SortTheTrash::toAsk)(
        "rotateWheelAngles", &SortTheTrash::rotateWheelAngles);
  }

  static constexpr int kBlinks = 6;
  static constexpr double kBlinkTime = 0.3;
  static constexpr float kPipeTopY = 3;
  static constexpr float kChuteY = -1.97f;
  static constexpr float kCanBottomY = -5.5f;
  static constexpr float kWheelTurnTime = 0.2f;

  void StartGame();
  Engine::Routine BlinkingArrowRoutine();
  void WheelClicked(Engine::SceneObject* target, KivUtils::Events::MouseEventType type);
  void TrashHitPipeTop();
  void TrashHitCan();
  void GoodEffectDone(KivUtils::Events::ParticleSystemEvent* target);
  void EndGameEffectDone(KivUtils::Events::ParticleSystemEvent* target);

  // The can a trash kind belongs to; -1 when no can has its name.
  int CanOf(int kind) const;
  static std::string KindKeyOf(const std::string& kindName);
  static std::string CanKeyOf(const std::string& canName);

  // Read-only views for tests and tools.
  bool CanClick() const { return canClick; }
  bool Rising() const { return rising; }
  int Asked() const { return asked; }
  int Pieces() const { return pieces; }
  int RotateWheelIndex() const { return rotateWheelIndex; }
  int ArrowIndex() const { return arrowIndex; }
  int TrashKind() const { return trashKind; }
  // The wheel, while it points away from the can the piece belongs in.
  std::vector<Engine::SceneObject*> RightAnswersNow() const override;

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  void pieceDone();

  bool canClick = false;
  bool rising = false;  // a piece is on its way up: the wheel's position still counts
  std::optional<KivUtils::GameUtil::Randomizer> rndArrow;
  std::optional<KivUtils::GameUtil::Randomizer> rndTrash;  // kinds with no can of their own
  std::vector<std::vector<int>> kindsOfCan;
  std::vector<KivUtils::GameUtil::Randomizer> rndKindOfCan;
  int asked = 0;
  int pieces = 0;
  int rotateWheelIndex = 1;
  int arrowIndex = 0;
  int trashKind = 0;
  Engine::RoutineHandle blinkingArrowRoutine;

  std::shared_ptr<KivUtils::Sound::SoundClip> _clickFXSoundclip;
};
