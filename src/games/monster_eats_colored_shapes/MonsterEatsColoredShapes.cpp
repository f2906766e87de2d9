/*
 * Runs a loop of monsters that are fed by tapping gliding shapes. DoAsk raises a monster, then
 * starts SpawnForm, which schedules its own next run. A tap goes through FormClicked to rightForm,
 * and the landing of the flight calls eaten, which fills the gauge and hands over to monsterFull
 * at the last share. From there either the monster sinks and DoAsk runs again, or the celebration
 * ends the game. canClick gates taps through the whole cycle, and delayed callbacks hold handles,
 * because the game or a shape may be gone when they fire.
 */
#include "games/monster_eats_colored_shapes/MonsterEatsColoredShapes.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(MonsterEatsColoredShapes);

using Engine::Ease;
using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::Events::SequenceMouseEvent;

namespace {

constexpr float kRiseTime = 1;
constexpr float kSinkTime = 0.3f;
// Subtracted from the monster's y, so a monster at y 2 is fed at y 0.8.
constexpr float kMouthBelow = 1.2f;  // the mouth, below the monster's position
// Shorter than the 0.75 delay before the shapes are destroyed, so the shrinking ends first.
constexpr float kVanishTime = 0.7f;

// Calls fn when the effect is done, or at once (with a warning) when it cannot tell.
template <typename Fn>
void whenEffectDone(SceneObject* fx, Fn fn) {
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  if (!done) {
    Engine::Log::Warning("MonsterEatsColoredShapes: an effect without a particle done event.");
    // Without an event to wait for, the game still has to go on, so fn must accept a null event.
    fn(nullptr);
    return;
  }
  done->ParticleSystemDone.Subscribe(fn);
}

}  // namespace

bool MonsterEatsColoredShapes::IsGrey(const ObjectSequence& form) {
  // Greyness sits one level down, in the sequence of the colour child. A shape without a current
  // colour, or whose colour has no looks, counts as not grey.
  const SceneObject* colour = form.CurrentChild();
  const auto* looks = colour ? colour->Get<ObjectSequence>() : nullptr;
  return looks && looks->CurrentChildIndex() == 1;
}

SceneObject* MonsterEatsColoredShapes::CurrentFill() const {
  // The fill list may be shorter than the list of kinds; a kind without a fill gives null and
  // simply shows no gauge.
  return currentMonsterIndex < static_cast<int>(monsterFills.size())
             ? monsterFills[static_cast<std::size_t>(currentMonsterIndex)].Get()
             : nullptr;
}

std::vector<MonsterEatsColoredShapes::ObjectSequence*> MonsterEatsColoredShapes::Forms() const {
  std::vector<ObjectSequence*> out;
  // A handle can still resolve while its object is being destroyed, so both cases are filtered
  // out.
  for (const auto& f : spawnFormList)
    if (ObjectSequence* s = f.Get(); s && !s->Object().IsDestroying()) out.push_back(s);
  return out;
}

void MonsterEatsColoredShapes::OnStart() {
  SetUpSounds();
  _eatingFXSoundclip = AddEffect(_eatingFXClip);

  ObjectSequence* m = monster.Get();
  // The sum must be positive because the share per shape is one divided by it.
  if (!m || m->children.empty() || !formTemplate || !formSpawnPoint || coloredFormsToAsk + greyFormsToAsk <= 0)
    throw std::logic_error("MonsterEatsColoredShapes needs its monster kinds, a shape template, a spawn point and shapes to eat!");
  rndMonster.emplace(m->children, true);
  // Drawn from the monster's children as well, so a shape's colour index and a monster's kind
  // index mean the same colour.
  rndForm.emplace(m->children, true);
  // With 5 coloured and 3 grey shapes a share is 1/8 = 0.125.
  monsterIncreaseAmount = 1.0f / static_cast<float>(coloredFormsToAsk + greyFormsToAsk);
  // Kept before the monster is hidden, since DoAsk raises it back to this y.
  monsterOriginalPosition = m->transform().Position();
  Vec3 hidden = monsterOriginalPosition;
  hidden.y = monsterHideY;
  m->transform().SetPosition(hidden);
  DoAsk();
}

void MonsterEatsColoredShapes::DoAsk() {
  spawnFormList.clear();
  currentMonsterIndex = rndMonster->getRandom(false);
  ObjectSequence* m = monster.Get();
  m->setCurrentChildIndex(currentMonsterIndex);
  formsClicked = 0;
  Engine::Handle<MonsterEatsColoredShapes> self(this);
  Tweens::MoveY(m->transform(), monsterOriginalPosition.y, kRiseTime).SetEase(Ease::InOutBack).OnComplete([self] {
    MonsterEatsColoredShapes* game = self.Get();
    if (!game) return;
    // Shapes and taps start only once the monster is fully up.
    game->spawnFormRoutine = game->StartRoutine(game->SpawnForm(0.1f));
    game->canClick = true;
  });
}

Engine::Routine MonsterEatsColoredShapes::SpawnForm(float waitTime) {
  co_await Engine::GameSeconds{waitTime};
  // Shapes gone long ago are forgotten, so a monster left waiting does not gather a list.
  std::erase_if(spawnFormList, [](const Engine::Handle<ObjectSequence>& f) { return !f; });
  SceneObject* shape = Engine::Spawn(*formTemplate, formSpawnPoint->transform.Position());
  ObjectSequence* form = shape ? shape->Get<ObjectSequence>() : nullptr;
  if (form) {
    shape->transform.SetEulerAngles({});
    form->setCurrentChildIndex(rndForm->getRandom(false));
    // Counts shapes eaten, not spawned: with 5 coloured ones, shapes stay coloured while the count
    // is 0 to 4 and come grey from 5 on. Those already gliding keep their look, and the colour
    // index is unchanged, so matching still works.
    if (formsClicked >= coloredFormsToAsk) {
      if (SceneObject* colour = form->CurrentChild())
        if (auto* looks = colour->Get<ObjectSequence>()) looks->setCurrentChildIndex(1);
    }
    shape->GetOrAdd<SequenceMouseEvent>()->MouseEvent.Subscribe(Engine::Handle<MonsterEatsColoredShapes>(this),
                                                                 &MonsterEatsColoredShapes::FormClicked);
    spawnFormList.emplace_back(form);
    Engine::Handle<SceneObject> gliding(shape);
    Tweens::MoveX(shape->transform, formEndPoint, formMoveTime).SetEase(Ease::Linear).OnComplete([gliding] {
      if (SceneObject* s = gliding.Get()) Engine::Destroy(s);
    });
  } else if (shape) {
    Engine::Log::Error("MonsterEatsColoredShapes: the shape template has no ObjectSequence.");
    Engine::Destroy(shape);
  }
  // Storing the newest handle lets monsterFull stop the run that is still waiting.
  spawnFormRoutine = StartRoutine(SpawnForm(formSpawnTime));
}

void MonsterEatsColoredShapes::FormClicked(ObjectSequence* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick || !target) return;
  // Ends the glide, which would otherwise keep moving the shape's x during its flight to the
  // mouth.
  Tweens::Kill(&target->Object());
  if (ColorOf(*target) == currentMonsterIndex) {
    rightForm(target);
    return;
  }
  // A wrong shape is lost, but the gauge and canClick stay as they are, so play goes on at once.
  Engine::Log::Info("Bad click!");
  PlaySound(_badFXSoundclip);
  if (badEffect) {
    if (SceneObject* fx = Engine::Spawn(*badEffect, target->transform().Position())) fx->transform.SetEulerAngles({});
  }
  Engine::Destroy(&target->Object());
}

void MonsterEatsColoredShapes::rightForm(ObjectSequence* form) {
  // Closed until eaten runs, so only one shape flies at a time.
  canClick = false;
  Engine::Log::Info("Good click!");
  RightAnswerGiven();
  PlaySound(_goodFXSoundclip);
  Engine::Transform& t = form->transform();
  if (goodEffect) {
    if (SceneObject* fx = Engine::Spawn(*goodEffect, t.Position())) fx->transform.SetEulerAngles({});
  }
  const Vec3 mouth = monster->transform().Position() - Vec3{0, kMouthBelow, 0};
  Tweens::Scale(t, t.LocalScale().x * 0.6f, formMoveToMonsterTime).SetEase(Ease::InQuad);
  Engine::Handle<MonsterEatsColoredShapes> self(this);
  Engine::Handle<ObjectSequence> flying(form);
  Tweens::Move(t, mouth, formMoveToMonsterTime).SetEase(Ease::InOutQuad).OnComplete([self, flying] {
    if (MonsterEatsColoredShapes* game = self.Get()) game->eaten(flying);
  });
}

void MonsterEatsColoredShapes::eaten(Engine::Handle<ObjectSequence> form) {
  // Counted on landing rather than on the tap, so a shape spawned during the flight still uses the
  // old count.
  formsClicked += 1;
  if (currentMonsterIndex < static_cast<int>(monsterAnimators.size()))
    if (auto* animator = monsterAnimators[static_cast<std::size_t>(currentMonsterIndex)].Get()) animator->Play("eat");
  PlaySound(_eatingFXSoundclip);
  if (ObjectSequence* f = form.Get()) Engine::Destroy(&f->Object());
  // The gauge is the share eaten, not a running sum: added shares of a third would never reach 1.
  const int toEat = coloredFormsToAsk + greyFormsToAsk;
  const float level = std::min(1.0f, static_cast<float>(formsClicked) * monsterIncreaseAmount);
  if (SceneObject* fill = CurrentFill()) {
    Vec3 s = fill->transform.LocalScale();
    // The last shape sets exactly 1, whatever rounding the shares carry; 3 of 8 gives 0.375.
    s.y = formsClicked >= toEat ? 1.0f : level;
    fill->transform.SetLocalScale(s);
  }
  // Must come before monsterFull, which closes taps again for a full monster.
  canClick = true;
  if (formsClicked >= toEat) monsterFull();
}

void MonsterEatsColoredShapes::monsterFull() {
  canClick = false;
  monstersFed += 1;
  Engine::Handle<MonsterEatsColoredShapes> self(this);
  // The kinds are used up, so this was the last monster.
  if (!rndMonster->randomRule->hasNumbersLeft()) {
    PlaySound(_endGameFXSoundclip);
    SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
    if (fx) fx->transform.SetEulerAngles({});
    whenEffectDone(fx, [self](ParticleSystemEvent* e) {
      if (MonsterEatsColoredShapes* game = self.Get()) game->EndGameEffectDone(e);
    });
    return;
  }
  // Stopped before the clearing below, so no new shape appears while the monster leaves.
  StopRoutine(spawnFormRoutine);
  for (const auto& f : spawnFormList) {
    ObjectSequence* form = f.Get();
    if (!form) continue;
    // Stops the glide, so that the shape shrinks where it is.
    Tweens::Kill(&form->Object());
    Tweens::Scale(form->transform(), 0, kVanishTime).SetEase(Ease::InOutBounce);
    Engine::Handle<SceneObject> going(&form->Object());
    CallAfter(0.75, [going] {
      if (SceneObject* s = going.Get()) Engine::Destroy(s);
    });
  }
  Engine::Transform& t = monster->transform();
  Tweens::PunchScale(t, {0.5f, 0.5f, 0.5f}, 1, 5, 1).SetEase(Ease::Linear);
  SceneObject* fx = goodEffect ? Engine::Spawn(*goodEffect, t.Position()) : nullptr;
  if (fx) fx->transform.SetEulerAngles({});
  whenEffectDone(fx, [self](ParticleSystemEvent*) {
    MonsterEatsColoredShapes* game = self.Get();
    ObjectSequence* m = game ? game->monster.Get() : nullptr;
    if (!m) return;
    // Taps stay closed through the sinking and the next rise, until DoAsk's tween completes.
    Tweens::MoveY(m->transform(), game->monsterHideY, kSinkTime).SetEase(Ease::InOutBack).OnComplete([self] {
      if (MonsterEatsColoredShapes* g = self.Get()) g->DoAsk();
    });
  });
}

void MonsterEatsColoredShapes::EndGameEffectDone(ParticleSystemEvent*) {
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

std::vector<SceneObject*> MonsterEatsColoredShapes::RightAnswersNow() const {
  if (!canClick) return {};
  std::vector<SceneObject*> out;
  for (ObjectSequence* form : Forms())
    if (ColorOf(*form) == currentMonsterIndex)
      if (SceneObject* look = form->CurrentChild()) out.push_back(look);
  return out;
}
