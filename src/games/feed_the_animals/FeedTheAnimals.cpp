/*
 * Plays two levels of feeding questions at animal places 0 to 2. DoAsk sets the animal, the food
 * and the amount, and growBubble turns canClick on once the bubble has grown. Each right tap flies
 * one piece to the animal; when foodEaten reaches foodNumberAsked, nextQuestion goes on to the
 * next place, to level 1 through ResetGame, or to the celebration and Die. The tween callbacks
 * share the question's state, so canClick stays off from a right tap until the piece is eaten.
 */
#include "games/feed_the_animals/FeedTheAnimals.h"

#include <algorithm>
#include <stdexcept>

#include "engine/anim/AnimationController.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "common/StringUtils.h"
#include "events/MouseEventSystem.h"
#include "visual/Cleaners.h"
#include "visual/TransformExtension.h"

KIV_COMPONENT(FeedTheAnimals);

using Engine::Ease;
using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::GameUtil::Randomizer;
using KivUtils::Sound::SoundManager;
using KivUtils::Visual::ObjectSequence;

namespace {
constexpr float kHiddenY = -10;  // below the screen
constexpr float kPiecesTopY = 0.95f;
constexpr float kSinglePieceY = 0.33f;

void setLocalY(SceneObject& o, float y) {
  Vec3 p = o.transform.LocalPosition();
  p.y = y;
  o.transform.SetLocalPosition(p);
}

// The animator belongs to the variant shown, not to the place, so it is looked up afresh each
// time.
Engine::AnimationController* animatorOf(const ObjectSequence* place) {
  SceneObject* variant = place ? place->CurrentChild() : nullptr;
  return variant ? variant->Get<Engine::AnimationController>() : nullptr;
}
}  // namespace

void FeedTheAnimals::OnStart() {
  SetUpSounds();
  _eatingFXSoundclip = AddEffect(_eatingFXClip);

  if (animals.empty() || !animals[0]) throw std::logic_error("FeedTheAnimals needs its animal places!");
  // The first place stands for all: a variant number drawn from its children is used at every
  // place.
  rndAnimal.emplace(animals[0]->children, true);

  for (const auto& button : foodButtons)
    if (SceneObject* b = button.Get())
      KivUtils::Events::SceneObjectExtension::GetOrAddComponent<MouseEventSystem>(b)->MouseEvent.Subscribe(
          Engine::Handle<FeedTheAnimals>(this), &FeedTheAnimals::FoodButtonClicked);

  // A missing food or animal still gets an entry, so these lists keep the indexes of flyingFoods
  // and animals. The animals' homes must be read before the loop below hides them.
  for (const auto& food : flyingFoods)
    flyingFoodOriginalPositions.push_back(food ? food->transform.Position() : Vec3{});
  for (const auto& a : animals) animalOriginalPositions.push_back(a ? a->transform().Position() : Vec3{});
  for (const auto& a : animals) {
    if (!a) continue;
    Vec3 p = a->transform().Position();
    p.y = kHiddenY;
    a->transform().SetPosition(p);
  }

  animalIndex = 0;
  foodPosY = -9999;
  usedAnimalIndexes.clear();
  DoAsk();
}

ObjectSequence* FeedTheAnimals::place() const {
  return animalIndex < static_cast<int>(animals.size()) ? animals[static_cast<std::size_t>(animalIndex)].Get() : nullptr;
}

ObjectSequence* FeedTheAnimals::bubble() const {
  return animalIndex < static_cast<int>(bubbles.size()) ? bubbles[static_cast<std::size_t>(animalIndex)].Get() : nullptr;
}

SceneObject* FeedTheAnimals::flyingFood() const {
  return foodTypeIndex < static_cast<int>(flyingFoods.size()) ? flyingFoods[static_cast<std::size_t>(foodTypeIndex)].Get()
                                                              : nullptr;
}

// Remembers each variant it hands out, as level 1 draws from the same animals. With six variants
// the limit is 12 draws; once variant 2 is in use, draws of 2 and 3 are both passed over.
int FeedTheAnimals::pickNewAnimal() {
  auto used = [this](int v) { return std::find(usedAnimalIndexes.begin(), usedAnimalIndexes.end(), v) != usedAnimalIndexes.end(); };
  // The randomizer hands out every variant once per round, so two rounds without an acceptable
  // one mean the places hold too few variants: stop instead of drawing for ever.
  const int tries = 2 * (rndAnimal->Max() - rndAnimal->Min() + 1);
  for (int i = 0; i < tries; ++i) {
    const int a = rndAnimal->getRandom(false);
    if (used(a)) continue;
    if ((a == 2 && used(3)) || (a == 3 && used(2))) continue;  // 2 and 3 eat the same food
    usedAnimalIndexes.push_back(a);
    return a;
  }
  throw std::logic_error("Not enough animal variants for three animals that eat different food!");
}

void FeedTheAnimals::DoAsk() {
  alreadyClicked.clear();
  foodEaten = 0;
  StartRoutine(ResetFlyingFoods());

  ObjectSequence* current = place();
  ObjectSequence* talk = bubble();
  if (!current || !talk) throw std::logic_error("FeedTheAnimals needs an animal place and a bubble for every turn!");

  // The first three questions of a level each bring an animal up; later ones return to the animals
  // already there. With toAskPerLevel at 6, questions 0 to 2 bring animals and 3 to 5 go back to
  // places 0 to 2.
  const bool newAnimal = askePerLevel <= 2;
  int a = 0;
  if (newAnimal) {
    if (level == 0) {
      a = pickNewAnimal();
    } else {
      // The draw is a position in usedAnimalIndexes, not a variant: with {4, 0, 2} a draw of 1
      // gives variant 0.
      a = usedAnimalIndexes[static_cast<std::size_t>(rndAnimalForLevel2->getRandom(false))];
    }
    current->setCurrentChildIndex(a);
  } else {
    a = static_cast<int>(current->CurrentChildIndex());
    ResetAnimator(animalIndex);
  }

  // This one number selects the food in the bubble and the piece that flies, so both lists need
  // the same order.
  foodTypeIndex = FoodKindOf(a);
  talk->setCurrentChildIndex(foodTypeIndex);
  SceneObject* food = talk->CurrentChild();
  auto* looks = food ? food->Get<ObjectSequence>() : nullptr;
  if (!looks) throw std::logic_error("Every food of a bubble needs its two looks!");
  looks->setCurrentChildIndex(level == 0 ? 0 : 1);
  SceneObject* look = looks->CurrentChild();
  std::vector<SceneObject*> pieces =
      look ? KivUtils::Visual::TransformExtension::GetChildrenAsSceneObjects(look->transform) : std::vector<SceneObject*>{};
  if (pieces.empty()) throw std::logic_error("A food look needs at least one piece picture!");

  // An earlier question for a single piece may have moved this picture to 0.33, so it goes back up
  // first.
  if (pieces[0]->transform.LocalPosition().y != kPiecesTopY) setLocalY(*pieces[0], kPiecesTopY);
  foodNumberAsked = Engine::Random::Range(1, static_cast<int>(pieces.size()) + 1);
  for (std::size_t i = 0; i < pieces.size(); ++i) pieces[i]->SetActive(static_cast<int>(i) < foodNumberAsked);
  if (foodNumberAsked == 1) setLocalY(*pieces[0], kSinglePieceY);

  // FoodButtonClicked lowers the button's name before comparing it with this, so the bubble's
  // foods need lower-case names.
  foodName = food->Name();
  Engine::Log::Info("Asking for " + std::to_string(foodNumberAsked) + " " + foodName);

  if (newAnimal) {
    Engine::Handle<FeedTheAnimals> self(this);
    Tweens::Move(current->transform(), animalOriginalPositions[static_cast<std::size_t>(animalIndex)], moveTime)
        .SetEase(Ease::Linear)
        .OnComplete([self] {
          if (self) self->growBubble();
        });
  } else {
    growBubble();
  }
}

// Taps count only from the moment the bubble has its full size.
void FeedTheAnimals::growBubble() {
  ObjectSequence* talk = bubble();
  if (!talk) return;
  Engine::Handle<FeedTheAnimals> self(this);
  Tweens::Scale(talk->transform(), 1, moveTime).SetEase(Ease::OutBack).OnComplete([self] {
    if (self) self->canClick = true;
  });
}

// One right tap feeds one piece, so a question for 3 takes three right taps, each reported through
// RightAnswerGiven. A wrong button is ignored after its first tap until a piece is eaten or a new
// question starts.
void FeedTheAnimals::FoodButtonClicked(SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick || !target) return;
  if (std::find(alreadyClicked.begin(), alreadyClicked.end(), target) != alreadyClicked.end()) return;

  if (KivUtils::Common::StringUtils::ToLower(target->Name()) != foodName) {
    Engine::Log::Info("Bad click!");
    if (_badFXSoundclip) _badFXSoundclip->Play();
    alreadyClicked.push_back(target);
    return;
  }

  canClick = false;
  Engine::Log::Info("Good click!");
  RightAnswerGiven();
  if (_goodFXSoundclip) _goodFXSoundclip->Play();
  if (bigEffect) Engine::Spawn(*bigEffect, target->transform.Position());

  SceneObject* piece = flyingFood();
  if (!piece) throw std::logic_error("FeedTheAnimals needs a flying piece for every food kind!");
  if (!piece->ActiveSelf()) piece->SetActive(true);
  Engine::Handle<FeedTheAnimals> self(this);
  // Growing takes half of moveTime and the flight all of it: with moveTime 1 the animal eats 1.5 s
  // after the tap.
  Tweens::Scale(piece->transform, 1, moveTime * 0.5f).SetEase(Ease::Linear).OnComplete([self] {
    FeedTheAnimals* game = self.Get();
    SceneObject* flying = game ? game->flyingFood() : nullptr;
    ObjectSequence* at = game ? game->place() : nullptr;
    if (!flying || !at) return;
    Tweens::Move(flying->transform, at->transform().Position(), game->moveTime).SetEase(Ease::InOutQuad).OnComplete([self] {
      FeedTheAnimals* g = self.Get();
      SceneObject* eaten = g ? g->flyingFood() : nullptr;
      if (!eaten) return;
      if (auto* anim = animatorOf(g->place())) anim->Play("eat");
      eaten->SetActive(false);
      if (g->_eatingFXSoundclip) g->_eatingFXSoundclip->Play();
      g->foodEaten += 1;
      // After the last piece canClick stays off and the piece is not sent home here;
      // ResetFlyingFoods does that before the next question.
      if (g->foodEaten >= g->foodNumberAsked) {
        if (ObjectSequence* talk = g->bubble())
          Tweens::Scale(talk->transform(), 0, g->moveTime).SetEase(Ease::OutBack).OnComplete([self] {
            if (self) self->nextQuestion();
          });
        return;
      }
      // The piece goes home while inactive and is turned on again only at size zero, so its jump
      // back is not seen.
      eaten->transform.SetPosition(g->flyingFoodOriginalPositions[static_cast<std::size_t>(g->foodTypeIndex)]);
      Engine::Handle<SceneObject> back(eaten);
      Tweens::Scale(eaten->transform, 0, 0.001f).SetEase(Ease::Linear).OnComplete([back] {
        if (back) back->SetActive(true);
      });
      g->alreadyClicked.clear();
      g->canClick = true;
    });
  });
}

// animalIndex wraps after 2 while askePerLevel counts on, so question 4 of a level goes to place
// 1.
void FeedTheAnimals::nextQuestion() {
  animalIndex += 1;
  if (animalIndex >= 3) animalIndex = 0;
  askePerLevel += 1;
  if (askePerLevel < toAskPerLevel) {
    DoAsk();
    return;
  }
  level += 1;
  if (level < 2) {
    animalIndex = 0;
    askePerLevel = 0;
    ResetGame();
    return;
  }
  if (_endGameFXSoundclip) _endGameFXSoundclip->Play();
  SceneObject* effect = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
  auto* done = effect ? effect->Get<KivUtils::Events::ParticleSystemEvent>() : nullptr;
  if (!done) {
    // Without its celebration the game must still end.
    Engine::Log::Error("The end effect has no particle done event; ending at once.");
    EndGameEffectDone(nullptr);
    return;
  }
  done->ParticleSystemDone.Subscribe(Engine::Handle<FeedTheAnimals>(this), &FeedTheAnimals::EndGameEffectDone);
}

// rndAnimalForLevel2 must be filled before DoAsk draws from it in level 1. DoAsk waits moveTime,
// so the variants change when the animals are below the screen.
void FeedTheAnimals::ResetGame() {
  rndAnimalForLevel2.emplace(usedAnimalIndexes, true);
  StartRoutine(ResetFlyingFoods());
  for (std::size_t i = 0; i < animals.size(); ++i) {
    if (ObjectSequence* a = animals[i].Get()) Tweens::MoveY(a->transform(), kHiddenY, moveTime).SetEase(Ease::Linear);
    ResetAnimator(static_cast<int>(i));
  }
  CallAfter(moveTime, [this] { DoAsk(); });
}

// Takes the foods one at a time: the pause of 0.0011 s is just longer than the 0.001 s shrink. A
// tween still running is killed first, or it could go on moving the food away from its start.
Engine::Routine FeedTheAnimals::ResetFlyingFoods() {
  for (std::size_t i = 0; i < flyingFoods.size(); ++i) {
    Engine::Handle<SceneObject> food = flyingFoods[i];
    if (food) {
      Tweens::Kill(food->transform);
      food->transform.SetPosition(flyingFoodOriginalPositions[i]);
      Tweens::Scale(food->transform, 0, 0.001f).SetEase(Ease::Linear).OnComplete([food] {
        if (food) food->SetActive(true);
      });
    }
    co_await Engine::GameSeconds{0.0011};
  }
}

void FeedTheAnimals::ResetAnimator(int i) {
  if (i < 0 || i >= static_cast<int>(animals.size())) return;
  if (auto* anim = animatorOf(animals[static_cast<std::size_t>(i)].Get()); anim && !anim->IsEnabled())
    anim->SetEnabled(true);
}

void FeedTheAnimals::EndGameEffectDone(KivUtils::Events::ParticleSystemEvent*) {
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

// Uses the same name test as FoodButtonClicked, so the button returned is one that a tap would
// accept.
std::vector<SceneObject*> FeedTheAnimals::RightAnswersNow() const {
  if (!canClick) return {};
  for (const auto& b : foodButtons)
    if (b && KivUtils::Common::StringUtils::ToLower(b->Name()) == foodName) return {b.Get()};
  return {};
}
