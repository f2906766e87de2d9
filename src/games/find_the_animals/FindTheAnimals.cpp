/*
 * Runs the question loop of the game. OnStart settles on one picture, draws the animals to ask and
 * calls DoAsk, which deals the cards and, once they have slid in, lets StartRound open the clicks.
 * A right click closes them, flies the card to the silhouette and waits for the reveal effect;
 * GoodEffectDone then either sends the cards out and calls DoAsk again or goes on to endGame.
 * canClick is true only from StartRound to the right click. currentAnimalIndex is a position in
 * selectedAnimalIndexes, not an animal number, and AskedAnimal translates it.
 */
#include "games/find_the_animals/FindTheAnimals.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/SayAgainButton.h"
#include "common/StringUtils.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(FindTheAnimals);

using Engine::Ease;
using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Common::StringUtils;
using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::Events::SequenceMouseEvent;
using KivUtils::GameUtil::Randomizer;

namespace {

// A card may carry a plate under its animal (not one of its frames); it folds away while the
// animal flies to its silhouette.
SceneObject* plateOf(const KivUtils::Visual::ObjectSequence* card) {
  return card ? card->Object().Find("Plate") : nullptr;
}

// Exact float comparison is enough here: the blink assigns whole colours and does not fade between
// them.
bool isWhite(const Engine::Color& c) { return c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1; }

}  // namespace

// Order matters: card places and silhouette scales are recorded before anything is moved or
// shrunk, and the animals are chosen before the randomizers and cardsInPlay that depend on them.
void FindTheAnimals::OnStart() {
  SetUpSounds();

  if (relistenButton)
    relistenButton->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<FindTheAnimals>(this),
                                                                        &FindTheAnimals::RelistenButtonClicked);

  const ObjectSequence* firstCard = rightSideAnimals.empty() ? nullptr : rightSideAnimals[0].Get();
  // setIndex indexes sets, animals and animalShadows alike, so both tables need a row for every
  // picture. The rows themselves may be short, because pictureOf and shadowOf check their bounds.
  if (!firstCard || firstCard->children.empty() || sets.empty() || animals.size() < sets.size() ||
      animalShadows.size() < sets.size()) {
    throw std::logic_error("FindTheAnimals needs its cards with animals, and pictures with animals and silhouettes!");
  }
  // The first card stands for all of them: its children define the range of animal numbers, so the
  // other cards must hold the same animals in the same order.
  rndAnimal.emplace(firstCard->children, true);

  for (const auto& c : rightSideAnimals) {
    ObjectSequence* card = c.Get();
    if (!card) {
      // A placeholder keeps the positions aligned with the card numbers, by which DoAsk and
      // GoodEffectDone look them up.
      rightSideAnimalOriginalPositions.push_back({});
      continue;
    }
    card->Object().GetOrAdd<SequenceMouseEvent>()->MouseEvent.Subscribe(Engine::Handle<FindTheAnimals>(this),
                                                                       &FindTheAnimals::RightSideAnimalClicked);
    const Vec3 p = card->transform().Position();
    rightSideAnimalOriginalPositions.push_back(p);
    // Cards slide along x only; y and z stay those of the resting place just saved.
    card->transform().SetPosition({rightSideAnimalsOutsidePosX, p.y, p.z});
  }

  // An even choice between the first two pictures, falling back to the first when there is just
  // one. It then holds for the whole game.
  setIndex = Engine::Random::Value() < 0.5f ? 0 : 1;
  if (setIndex >= static_cast<int>(sets.size())) setIndex = 0;

  const SceneObjects& shadows = animalShadows[static_cast<std::size_t>(setIndex)];
  animalsOriginalScale.assign(shadows.size(), Vec3{1, 1, 1});
  int inPicture = 0;
  for (std::size_t i = 0; i < shadows.size(); ++i) {
    if (SceneObject* s = shadows[i].Get()) {
      // The scale is saved before the silhouette shrinks to nothing, since DoAsk grows it back to
      // this value.
      animalsOriginalScale[i] = s->transform.LocalScale();
      s->transform.SetLocalScale(Vec3{0, 0, 1});
      // Counts animals that have a card child, a silhouette and a picture, the same conditions the
      // draw below applies.
      if (i < static_cast<std::size_t>(firstCard->children.size()) && pictureOf(static_cast<int>(i))) ++inPicture;
    }
  }
  if (animalsToAsk < 1) {
    Engine::Log::Error("FindTheAnimals: " + std::to_string(animalsToAsk) + " animals to ask; asking every animal of the picture.");
    animalsToAsk = inPicture;
  }
  int toAsk = animalsToAsk;
  // With 6 to ask and 4 in the picture, toAsk becomes 4 and the game is shorter. With none at all,
  // the empty selection throws below.
  if (inPicture < toAsk) {
    Engine::Log::Error("FindTheAnimals: the picture holds " + std::to_string(inPicture) + " animals, fewer than the " +
                       std::to_string(animalsToAsk) + " to ask; asking those.");
    toAsk = inPicture;
  }
  // Every animal comes once before any repeats, so one round over the cards' animals finds every
  // animal of the picture.
  const int candidates = rndAnimal->Max() - rndAnimal->Min() + 1;
  // Skipped draws count too, so the loop ends even if the picture runs short: with 10 animals on
  // the cards, it makes at most 10 draws.
  for (int draws = 0; static_cast<int>(selectedAnimalIndexes.size()) < toAsk && draws < candidates; ++draws) {
    const int i = rndAnimal->getRandom(false);
    SceneObject* shadow = shadowOf(i);
    if (!shadow || !pictureOf(i)) continue;
    // DoAsk grows only silhouettes that are active, so a chosen one has to be switched on here.
    shadow->SetActive(true);
    selectedAnimalIndexes.push_back(i);
  }
  if (selectedAnimalIndexes.empty()) throw std::logic_error("FindTheAnimals needs animals in its pictures!");
  // From here on this is the real number of questions, which GoodEffectDone compares with
  // animalsAsked.
  animalsToAsk = static_cast<int>(selectedAnimalIndexes.size());
  // Both hand out positions in selectedAnimalIndexes. They are separate so that drawing animals
  // for wrong cards does not use up the turns of animals still to be asked.
  rndSelectedAnimal.emplace(selectedAnimalIndexes, true);
  rndBadSelectedAnimal.emplace(selectedAnimalIndexes, true);
  // Every card shows a different animal: extra cards stay out of the game.
  cardsInPlay = std::min(static_cast<int>(rightSideAnimals.size()), static_cast<int>(selectedAnimalIndexes.size()));
  if (cardsInPlay < static_cast<int>(rightSideAnimals.size()))
    Engine::Log::Warning("FindTheAnimals: more cards than animals to ask; the extra cards stay hidden.");

  for (std::size_t s = 0; s < sets.size(); ++s)
    if (SceneObject* set = sets[s].Get()) set->SetActive(static_cast<int>(s) == setIndex);
  DoAsk();
}

// Uses Get rather than GetOrAdd, so that teardown adds no component to a card or button that lacks
// one.
void FindTheAnimals::OnDestroyed() {
  for (const auto& c : rightSideAnimals)
    if (ObjectSequence* card = c.Get())
      if (auto* events = card->Get<SequenceMouseEvent>()) events->MouseEvent.UnsubscribeAll(this);
  if (SceneObject* b = relistenButton.Get())
    if (auto* events = b->Get<MouseEventSystem>()) events->MouseEvent.UnsubscribeAll(this);
}

// Gives null for an animal outside the row, including the -1 that AskedAnimal returns before the
// first question.
SceneObject* FindTheAnimals::pictureOf(int animal) const {
  const SceneObjects& row = animals[static_cast<std::size_t>(setIndex)];
  return animal >= 0 && animal < row.Length() ? row[animal].Get() : nullptr;
}

SceneObject* FindTheAnimals::shadowOf(int animal) const {
  const SceneObjects& row = animalShadows[static_cast<std::size_t>(setIndex)];
  return animal >= 0 && animal < row.Length() ? row[animal].Get() : nullptr;
}

// Two steps of lookup: with selectedAnimalIndexes {7, 2, 5} and currentAnimalIndex 1, the animal
// asked is 2.
int FindTheAnimals::AskedAnimal() const {
  if (currentAnimalIndex < 0 || currentAnimalIndex >= static_cast<int>(selectedAnimalIndexes.size())) return -1;
  return selectedAnimalIndexes[static_cast<std::size_t>(currentAnimalIndex)];
}

SceneObject* FindTheAnimals::AskedPicture() const { return pictureOf(AskedAnimal()); }
SceneObject* FindTheAnimals::AskedShadow() const { return shadowOf(AskedAnimal()); }

// The card must not be null, since an empty slot reads as null too and would match.
int FindTheAnimals::indexOfCard(const ObjectSequence* card) const {
  for (std::size_t i = 0; i < rightSideAnimals.size(); ++i)
    if (rightSideAnimals[i].Get() == card) return static_cast<int>(i);
  return -1;
}

// Clicks are still closed while this runs and until StartRound, so cards can change their animals
// and slide in undisturbed.
void FindTheAnimals::DoAsk() {
  animalsAsked += 1;
  alreadyClicked.clear();
  currentAnimalIndex = rndSelectedAnimal->getRandom(false);
  goodRightAnimalIndex = Engine::Random::Range(0, cardsInPlay);

  // Starts with the asked position so that no wrong card shows the right animal; each wrong card
  // then adds its own, which keeps all the cards different.
  std::vector<int> used{currentAnimalIndex};
  for (int c = 0; c < static_cast<int>(rightSideAnimals.size()); ++c) {
    ObjectSequence* card = rightSideAnimals[static_cast<std::size_t>(c)].Get();
    if (!card) continue;
    if (c >= cardsInPlay) {
      card->Object().SetActive(false);
      continue;
    }
    // Brings back cards hidden in the previous question, by a wrong click or at the end of the
    // flight. The plate folded during that flight is restored next.
    if (!card->Object().ActiveSelf()) card->Object().SetActive(true);
    if (SceneObject* plate = plateOf(card)) plate->transform.SetLocalScale(Vec3{1, 1, 1});
    if (c == goodRightAnimalIndex) {
      card->setCurrentChildIndex(AskedAnimal());
    } else {
      // cardsInPlay never exceeds the chosen animals, so a new one is always left.
      int j = rndBadSelectedAnimal->getRandom(false);
      while (std::find(used.begin(), used.end(), j) != used.end()) j = rndBadSelectedAnimal->getRandom(false);
      used.push_back(j);
      card->setCurrentChildIndex(selectedAnimalIndexes[static_cast<std::size_t>(j)]);
    }
    Tweens::Move(card->transform(), rightSideAnimalOriginalPositions[static_cast<std::size_t>(c)], moveTime)
        .SetEase(Ease::InOutQuad);
  }
  // This is visible on the first question, when the silhouettes grow from zero; later they already
  // have their full size.
  const SceneObjects& shadows = animalShadows[static_cast<std::size_t>(setIndex)];
  for (std::size_t i = 0; i < shadows.size(); ++i)
    if (SceneObject* s = shadows[i].Get(); s && s->ActiveSelf())
      Tweens::Scale(s->transform, animalsOriginalScale[i], moveTime).SetEase(Ease::Linear);
  // The wait equals the slide time, so the voice and the clicks start when the cards arrive.
  CallAfter(moveTime, [this] { StartRound(); });
}

void FindTheAnimals::StartRound() {
  stopBlinking();
  blinkAnimalShadowRoutine = StartRoutine(BlinkAnimalShadow(0.1f));
  if (SceneObject* picture = AskedPicture()) Engine::Log::Info("Animal asked: " + picture->Name());
  playAskedVoice();
  canClick = true;
}

// Loops until stopBlinking stops it. The first wait is the argument, later ones
// animalShadowBlinkTime: with 0.1 and 0.2 the colour flips at about 0.1, 0.3 and 0.5 seconds.
Engine::Routine FindTheAnimals::BlinkAnimalShadow(float waitTime) {
  for (;;) {
    co_await Engine::GameSeconds{waitTime};
    SceneObject* shadow = AskedShadow();
    auto* sprite = shadow ? shadow->Get<Engine::SpriteRenderer>() : nullptr;
    if (sprite) sprite->color = isWhite(sprite->color) ? fadeColor : Engine::Color::White();
    waitTime = animalShadowBlinkTime;
  }
}

// Must run while currentAnimalIndex still names the blinking animal. After DoAsk has moved on, it
// would whiten the new silhouette and could leave the old one in fadeColor.
void FindTheAnimals::stopBlinking() {
  if (blinkAnimalShadowRoutine) StopRoutine(blinkAnimalShadowRoutine);
  if (SceneObject* shadow = AskedShadow())
    if (auto* sprite = shadow->Get<Engine::SpriteRenderer>()) sprite->color = Engine::Color::White();
}

// Clips are looked up by animal number, not by position in the selection; an animal without a clip
// gives null.
std::shared_ptr<KivUtils::Sound::SoundClip> FindTheAnimals::askedVoice() const {
  const int animal = AskedAnimal();
  if (animal < 0 || animal >= static_cast<int>(_soundClips.size())) return nullptr;
  return _soundClips[static_cast<std::size_t>(animal)];
}

bool FindTheAnimals::AskedVoicePlaying() const {
  const auto clip = askedVoice();
  return _sManager && clip && _sManager->IsPlaying(clip);
}

void FindTheAnimals::playAskedVoice() const {
  const auto voice = askedVoice();
  // The speaker button asks for the same thing until the next question.
  if (voice) SayAgainButton::SetInstruction(voice->Clip());
  PlaySound(voice);
}

// Ignores clicks outside a round and cards already tried in this question. A wrong card is hidden
// and the round stays open; the right one closes the round and starts the flight whose end reveals
// the animal.
void FindTheAnimals::RightSideAnimalClicked(ObjectSequence* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick || !target) return;
  if (std::find(alreadyClicked.begin(), alreadyClicked.end(), target) != alreadyClicked.end()) return;
  if (indexOfCard(target) < 0) return;
  SceneObject* shown = target->CurrentChild();
  SceneObject* picture = AskedPicture();
  SceneObject* shadow = AskedShadow();
  if (!shown || !picture || !shadow) return;

  Engine::Transform& card = target->transform();
  // Card and picture are matched by object name, ignoring case, so a card's child and its picture
  // must be named alike.
  if (StringUtils::ToLower(shown->Name()) != StringUtils::ToLower(picture->Name())) {
    Engine::Log::Info("Bad click!");
    PlaySound(_badFXSoundclip);
    alreadyClicked.push_back(target);
    if (badEffect) Engine::Spawn(*badEffect, card.Position());
    target->Object().SetActive(false);
    return;
  }

  // Closed before the flight starts, so a second click cannot count the same answer twice;
  // StartRound opens it again.
  canClick = false;
  stopBlinking();
  Engine::Log::Info("Good click!");
  RightAnswerGiven();
  PlaySound(_goodFXSoundclip);
  if (goodEffect) Engine::Spawn(*goodEffect, card.Position());
  // The flight resizes the card's child to fit the silhouette. The child is reused in later
  // questions, so its own scale is kept to be put back on landing.
  const Vec3 shownScale = shown->transform.LocalScale();
  Tweens::Scale(shown->transform, shadow->transform.LocalScale(), moveTime).SetEase(Ease::InOutQuad);
  if (SceneObject* plate = plateOf(target)) Tweens::Scale(plate->transform, 0, moveTime * 0.5f).SetEase(Ease::InQuad);
  // The flight outlasts this call, so the callback holds handles and checks each one in case its
  // object has gone by then.
  Engine::Handle<FindTheAnimals> self(this);
  Engine::Handle<ObjectSequence> flying(target);
  Engine::Handle<SceneObject> child(shown);
  Tweens::Move(card, shadow->transform.Position(), moveTime).SetEase(Ease::InOutQuad).OnComplete([self, flying, child, shownScale] {
    FindTheAnimals* game = self.Get();
    if (!game) return;
    // Hidden first, so the child's jump back to its own scale is not seen.
    if (ObjectSequence* c = flying.Get()) c->Object().SetActive(false);
    if (SceneObject* s = child.Get()) s->transform.SetLocalScale(shownScale);
    // Still the animal just answered, because currentAnimalIndex changes only in the next DoAsk.
    SceneObject* found = game->AskedPicture();
    SceneObject* at = game->AskedShadow();
    if (found) {
      found->SetActive(true);
      Tweens::PunchScale(found->transform, Vec3{0.15f, 0.15f, 0}, 0.4f, 6, 0.8f);
    }
    SceneObject* fx = game->goodFirstEffect && at ? Engine::Spawn(*game->goodFirstEffect, at->transform.Position()) : nullptr;
    auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
    if (!done) {
      // Without its effect the game still goes on.
      Engine::Log::Warning("FindTheAnimals: the reveal effect has no ParticleSystemEvent.");
      game->GoodEffectDone(nullptr);
      return;
    }
    done->ParticleSystemDone.Subscribe(self, &FindTheAnimals::GoodEffectDone);
  });
}

// Called by the reveal effect when it finishes, or directly with null when there is no effect to
// wait for.
void FindTheAnimals::GoodEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  // DoAsk has already counted the current question: with 6 to ask, the sixth answer finds 6 < 6
  // false and ends the game.
  if (animalsAsked < animalsToAsk) {
    for (std::size_t c = 0; c < rightSideAnimals.size(); ++c) {
      ObjectSequence* card = rightSideAnimals[c].Get();
      if (!card) continue;
      const Vec3 p = rightSideAnimalOriginalPositions[c];
      Tweens::Move(card->transform(), Vec3{rightSideAnimalsOutsidePosX, p.y, p.z}, moveTime).SetEase(Ease::InOutQuad);
    }
    // The small extra lets the slide out finish before DoAsk changes the animals and starts moving
    // the same cards back in.
    CallAfter(moveTime + 0.01, [this] { DoAsk(); });
    return;
  }
  endGame();
}

// Follows the same pattern as the reveal: the game ends when the effect reports it is done, or at
// once if there is nothing to report it.
void FindTheAnimals::endGame() {
  PlaySound(_endGameFXSoundclip);
  SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  if (!done) {
    Engine::Log::Warning("FindTheAnimals: the end effect has no ParticleSystemEvent.");
    EndGameEffectDone(nullptr);
    return;
  }
  done->ParticleSystemDone.Subscribe(Engine::Handle<FindTheAnimals>(this), &FindTheAnimals::EndGameEffectDone);
}

void FindTheAnimals::EndGameEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

void FindTheAnimals::RelistenButtonClicked(SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick) return;
  if (target) {
    Tweens::Kill(target->transform, true);  // a punch starts from the button's own size
    Tweens::PunchScale(target->transform, Vec3{0.15f, 0.15f, 0}, 0.15f, 4, 0.5f);
  }
  // A voice still speaking is left to finish instead of being started over itself.
  if (!AskedVoicePlaying()) playAskedVoice();
}

// Applies the same name test as the click handler, so both agree on the right card. Gives at most
// one card, and none while clicks are closed.
std::vector<SceneObject*> FindTheAnimals::RightAnswersNow() const {
  SceneObject* picture = AskedPicture();
  if (!canClick || !picture) return {};
  for (const auto& card : rightSideAnimals) {
    SceneObject* shown = card ? card->CurrentChild() : nullptr;
    if (shown && card->Object().ActiveInHierarchy() && StringUtils::ToLower(shown->Name()) == StringUtils::ToLower(picture->Name()))
      return {&card->Object()};
  }
  return {};
}
