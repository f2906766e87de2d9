/*
 * Runs a tap-to-match game as a loop of sets. OnStart records places and scales and builds the
 * randomizers, which DoAsk needs before it lays out a set. Taps go through selectionClicked, which
 * ends in a selection change, BadClick or rightPair; rightPair locks input through canClick until
 * the end of the jump calls AnimalMoveDone, which unlocks input, schedules another DoAsk or starts
 * the ending. Index i means the same animal or home in its list and tables, and animalTypeIndex
 * picks the column of the current set.
 */
#include "games/animal_homes/AnimalHomes.h"

#include <algorithm>
#include <stdexcept>

#include "common/StringUtils.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(AnimalHomes);

using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::Events::SequenceMouseEvent;
using KivUtils::GameUtil::Randomizer;
using KivUtils::Sound::SoundManager;

namespace {

// Where animals wait below the screen and homes wait above it between sets.
constexpr float kAnimalsEnterFromY = -12;
constexpr float kHomesEnterFromY = 6;
// Animals at or below this height are still waiting for their home.
constexpr float kWaitingAtOrBelowY = -4;

void setWorldY(Engine::Transform& t, float y) {
  Vec3 p = t.Position();
  p.y = y;
  t.SetPosition(p);
}

}  // namespace

// Cuts out the text between the first two underscores, or up to the end when there is no second
// one. Animal_Dog_01 is lowered to animal_dog_01, its underscores are at 6 and 10, and the 3
// characters from 7 give dog. Animal__01 gives an empty key too.
std::string AnimalHomes::KeyOf(const std::string& objectName) {
  const std::string lower = KivUtils::Common::StringUtils::ToLower(objectName);
  const std::size_t first = lower.find('_');
  if (first == std::string::npos) return {};
  const std::size_t second = lower.find('_', first + 1);
  return lower.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

void AnimalHomes::OnStart() {
  SetUpSounds();
  _clickFXSoundclip = AddEffect(_clickFXClip);

  const ObjectSequence* first = animals.empty() ? nullptr : animals[0].Get();
  if (!first || holes.size() != animals.size())
    throw std::logic_error("AnimalHomes needs its animals and as many homes!");
  // The range covers the child indices of the first animal only, so the other animals and the
  // homes must hold the same sets in the same order. If that animal has no children, the first
  // draw in DoAsk throws even with automatic reset.
  rndAnimal.emplace(first->children, true);
  rndAnimalPosition.emplace(0, static_cast<int>(animals.size()) - 1, true);
  rndHolePosition.emplace(0, static_cast<int>(holes.size()) - 1, true);

  for (const auto& h : holes) {
    ObjectSequence* hole = h.Get();
    if (!hole) throw std::logic_error("AnimalHomes needs every home it lists!");
    // Read before DoAsk moves anything: entry i is place i, which RandomizePositions gives to
    // whichever home draws i.
    holeOriginalPositions.push_back(hole->transform().Position());
    hole->Object().GetOrAdd<SequenceMouseEvent>()->MouseEvent.Subscribe(Engine::Handle<AnimalHomes>(this),
                                                                        &AnimalHomes::HoleClicked);
  }
  for (const auto& a : animals) {
    ObjectSequence* animal = a.Get();
    if (!animal) throw std::logic_error("AnimalHomes needs every animal it lists!");
    animalOriginalPositions.push_back(animal->transform().Position());
    animalOriginalScale.push_back(animal->transform().LocalScale());
    animal->Object().GetOrAdd<SequenceMouseEvent>()->MouseEvent.Subscribe(Engine::Handle<AnimalHomes>(this), &AnimalHomes::AnimalClicked);
  }
  DoAsk();
}

void AnimalHomes::OnDestroyed() {
  for (auto* list : {&animals, &holes})
    for (const auto& h : *list)
      if (ObjectSequence* s = h.Get())
        if (auto* events = s->Get<SequenceMouseEvent>()) events->MouseEvent.UnsubscribeAll(this);
}

void AnimalHomes::DoAsk() {
  alreadyClicked.clear();
  matched.clear();
  animalsMatched = 0;
  for (const auto& a : animals) {
    Engine::Transform& t = a.Get()->transform();
    // An animal from the last set is still a child of its home. It is detached before the homes
    // move, or it would be carried along with them.
    t.SetParent(nullptr, true);
    setWorldY(t, kAnimalsEnterFromY);
  }
  RandomizePositions();
  // Passing false keeps the no-repeat rule in force, so each set is shown once before one returns;
  // automatic reset covers having more rounds than sets.
  animalTypeIndex = rndAnimal->getRandom(false);
  for (std::size_t i = 0; i < animals.size(); ++i) {
    ObjectSequence* animal = animals[i].Get();
    Engine::Transform& t = animal->transform();
    // RandomizePositions has put back the full original position, height included, so the animal
    // is lowered again to slide in from below.
    setWorldY(t, kAnimalsEnterFromY);
    if (t.LocalScale() != animalOriginalScale[i]) t.SetLocalScale(animalOriginalScale[i]);
    animal->setCurrentChildIndex(animalTypeIndex);
    Tweens::MoveY(t, animalStartYPos, moveTime).SetEase(Engine::Ease::Linear);
  }
  for (const auto& h : holes) {
    ObjectSequence* hole = h.Get();
    Engine::Transform& t = hole->transform();
    setWorldY(t, kHomesEnterFromY);
    hole->setCurrentChildIndex(animalTypeIndex);
    Tweens::MoveY(t, holeStartYPos, moveTime).SetEase(Engine::Ease::Linear);
  }
  startIdleAnimations(2);
  canClick = true;
}

void AnimalHomes::RandomizePositions() {
  std::vector<int> animalPositionIndexes(animals.size());
  std::vector<int> holePositionIndexes(holes.size());
  // With a single place every animal stands below its own home whatever is drawn.
  const bool canShuffle = animals.size() > 1;
  // Each pass draws as many numbers as the range holds, so both lists are full permutations and
  // the next pass starts with an automatic reset. Only an exact match is drawn again: with three
  // places, 2,0,1 against 2,0,1 is rejected, while 2,0,1 against 2,1,0 is kept although the first
  // animal and first home share place 2.
  do {
    for (int& i : animalPositionIndexes) i = rndAnimalPosition->getRandom(false);
    for (int& i : holePositionIndexes) i = rndHolePosition->getRandom(false);
  } while (canShuffle && AnimalAndHolePositionAreTheSame(animalPositionIndexes, holePositionIndexes));
  for (std::size_t i = 0; i < animals.size(); ++i)
    animals[i].Get()->transform().SetPosition(animalOriginalPositions[static_cast<std::size_t>(animalPositionIndexes[i])]);
  for (std::size_t i = 0; i < holes.size(); ++i)
    holes[i].Get()->transform().SetPosition(holeOriginalPositions[static_cast<std::size_t>(holePositionIndexes[i])]);
}

bool AnimalHomes::AnimalAndHolePositionAreTheSame(const std::vector<int>& animalPositionIndexes,
                                                  const std::vector<int>& holePositionIndexes) {
  if (holePositionIndexes.size() < animalPositionIndexes.size()) return false;
  for (std::size_t i = 0; i < animalPositionIndexes.size(); ++i)
    if (animalPositionIndexes[i] != holePositionIndexes[i]) return false;
  return true;
}

void AnimalHomes::AnimalClicked(ObjectSequence* target, MouseEventType type) {
  if (type == MouseEventType::CLICK) selectionClicked(target, true);
}

void AnimalHomes::HoleClicked(ObjectSequence* target, MouseEventType type) {
  if (type == MouseEventType::CLICK) selectionClicked(target, false);
}

// Both taps share one shape: select, move the selection, deselect, or pair with the other kind.
void AnimalHomes::selectionClicked(ObjectSequence* target, bool isAnimal) {
  // Paired objects sit in their homes until the set leaves; pairing them again would end the set early.
  if (!canClick || !target || contains(alreadyClicked, target) || contains(matched, target)) return;
  const auto& own = isAnimal ? animals : holes;
  const int index = indexOf(own, target);
  if (index < 0) return;
  Engine::Handle<ObjectSequence>& selected = isAnimal ? animalSelected : holeSelected;
  const Engine::Handle<ObjectSequence>& other = isAnimal ? holeSelected : animalSelected;
  const auto& highlights = isAnimal ? animalHighlights : holeHighlights;

  // With nothing of the other kind selected, the tap only changes this kind's selection.
  // alreadyClicked holds wrong answers to the old selection, so they become tappable again once it
  // moves or is dropped.
  if (!other) {
    ObjectSequence* old = selected.Get();
    if (old) alreadyClicked.clear();
    PlaySound(_clickFXSoundclip);
    if (old) setShown(highlights, indexOf(own, old), false);
    if (old == target) {
      selected.Reset();
      return;
    }
    selected = target;
    if (isAnimal) playState(index, "default");
    setShown(highlights, index, true);
    return;
  }

  // Pairing goes by name and not by index, so the first animal may belong to the last home. An
  // object without a key pairs with nothing, not even another one without a key.
  const std::string key = KeyOf(target->Object().Name());
  if (key.empty() || key != KeyOf(other.Get()->Object().Name())) {
    BadClick(target);
    return;
  }
  if (isAnimal) {
    rightPair(index, indexOf(holes, holeSelected.Get()));
  } else {
    rightPair(indexOf(animals, animalSelected.Get()), index);
  }
}

// The selection stays as it is, so another partner can be tried at once. The wrong target is
// ignored until the selection changes or a pair is made.
void AnimalHomes::BadClick(ObjectSequence* target) {
  Engine::Log::Info("Bad click!");
  PlaySound(_badFXSoundclip);
  alreadyClicked.emplace_back(target);
}

void AnimalHomes::rightPair(int animalIndex, int holeIndex) {
  ObjectSequence* animal = animals[static_cast<std::size_t>(animalIndex)].Get();
  ObjectSequence* hole = holes[static_cast<std::size_t>(holeIndex)].Get();
  // Input stays locked for the whole jump; AnimalMoveDone unlocks it if animals are still waiting,
  // otherwise the next DoAsk does.
  canClick = false;
  RightAnswerGiven();
  PlaySound(_goodFXSoundclip);
  Engine::Transform& t = animal->transform();
  if (goodEffect) {
    if (SceneObject* fx = Engine::Spawn(*goodEffect, t.Position() + Vec3{0, 2, 0})) fx->transform.SetEulerAngles({});
  }
  // setShown only reaches objects of the current animalTypeIndex, so highlights must go off before
  // DoAsk draws another set.
  setShown(animalHighlights, animalIndex, false);
  setShown(holeHighlights, holeIndex, false);
  animalSelected.Reset();
  holeSelected.Reset();
  setShown(animalSmileys, animalIndex, true);
  playState(animalIndex, "default");
  matched.emplace_back(animal);
  matched.emplace_back(hole);

  Tweens::Scale(t, 0.3f, animalMoveTime).SetEase(Engine::Ease::InOutQuad);
  Tweens::PunchRotation(t, {5, 5, 5}, animalMoveTime, 5, 10);
  // As a child of its home, the animal leaves the screen with it when the set is finished.
  t.SetParent(&hole->transform(), true);
  SceneObject* marker = shownOf(holeGoInPosition, holeIndex);
  const Vec3 to = marker ? marker->transform.Position() : hole->transform().Position();
  // The callback goes through a handle, so it does nothing if the game is gone when the jump ends.
  Engine::Handle<AnimalHomes> self(this);
  Tweens::Move(t, to, animalMoveTime).SetEase(Engine::Ease::OutBack).OnComplete([self] {
    if (AnimalHomes* game = self.Get()) game->AnimalMoveDone();
  });
}

void AnimalHomes::AnimalMoveDone() {
  ++animalsMatched;
  // With three animals the first and second arrivals reopen input; the third moves on to the next
  // set or the ending with canClick still false.
  if (animalsMatched < static_cast<int>(animals.size())) {
    alreadyClicked.clear();
    canClick = true;
    return;
  }
  StopRoutine(playAnimationsRoutine);
  ++roundsAsked;
  // With roundsToAsk at 3, roundsAsked becomes 1 and 2 after the first two sets, which each lead
  // to another DoAsk; the third set makes it 3 and goes on to the celebration. A value of 0 still
  // plays one set.
  if (roundsAsked < roundsToAsk) {
    for (const auto& h : holes) Tweens::MoveY(h.Get()->transform(), kHomesEnterFromY, moveTime).SetEase(Engine::Ease::Linear);
    // The extra 0.1 seconds lets the homes finish leaving before DoAsk repositions them; with
    // moveTime at 1 the next set starts after 1.1 seconds.
    CallAfter(moveTime + 0.1, [this] { DoAsk(); });
    return;
  }
  PlaySound(_endGameFXSoundclip);
  SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  if (!done) {
    // Without its celebration the game still ends.
    Engine::Log::Warning("AnimalHomes: the end effect has no ParticleSystemEvent.");
    EndGameEffectDone(nullptr);
    return;
  }
  fx->transform.SetEulerAngles({});
  done->ParticleSystemDone.Subscribe(Engine::Handle<AnimalHomes>(this), &AnimalHomes::EndGameEffectDone);
}

void AnimalHomes::EndGameEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

// Stopping the old routine first keeps a single idle loop. The routine calls this as its last
// step, so each pass schedules the next with a new random wait, even a pass skipped because input
// was locked.
void AnimalHomes::startIdleAnimations(float spawnTime) {
  if (playAnimationsRoutine) StopRoutine(playAnimationsRoutine);
  playAnimationsRoutine = StartRoutine(PlayAnimationsRoutine(spawnTime));
}

Engine::Routine AnimalHomes::PlayAnimationsRoutine(float spawnTime) {
  co_await Engine::GameSeconds{spawnTime};
  if (canClick) {
    for (std::size_t i = 0; i < animals.size(); ++i) {
      ObjectSequence* animal = animals[i].Get();
      // Height tells who is still waiting, so animalStartYPos has to be at or below -4 for a
      // resting animal to fidget. Skipped animals add no pause.
      if (!animal || animal->transform().Position().y > kWaitingAtOrBelowY) continue;
      // A pair made during the pauses locks input: nobody fidgets while an animal jumps.
      SceneObject* highlight = shownOf(animalHighlights, static_cast<int>(i));
      if (canClick && !(highlight && highlight->ActiveSelf())) playState(static_cast<int>(i), "idle");
      co_await Engine::GameSeconds{Engine::Random::Range(0.4f, 3.0f)};
    }
  }
  startIdleAnimations(Engine::Random::Range(animalAnimatorTimeMin, animalAnimatorTimeMax));
}

int AnimalHomes::indexOf(const std::vector<Engine::Handle<ObjectSequence>>& list, const ObjectSequence* target) const {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Get() == target) return static_cast<int>(i);
  return -1;
}

bool AnimalHomes::contains(const std::vector<Engine::Handle<ObjectSequence>>& list, const ObjectSequence* target) {
  return std::any_of(list.begin(), list.end(), [target](const auto& h) { return h.Get() == target; });
}

// Gives null for an index of -1 from indexOf, for a table shorter than its list and for a row
// without the current set, so callers can pass indices unchecked.
SceneObject* AnimalHomes::shownOf(const std::vector<SceneObjects>& table, int index) const {
  if (index < 0 || index >= static_cast<int>(table.size())) return nullptr;
  const SceneObjects& row = table[static_cast<std::size_t>(index)];
  return animalTypeIndex < row.Length() ? row[animalTypeIndex].Get() : nullptr;
}

Engine::AnimationController* AnimalHomes::animatorOf(int animalIndex) const {
  if (animalIndex < 0 || animalIndex >= static_cast<int>(animalAnimators.size())) return nullptr;
  const Animators& row = animalAnimators[static_cast<std::size_t>(animalIndex)];
  return animalTypeIndex < row.Length() ? row[animalTypeIndex].Get() : nullptr;
}

void AnimalHomes::setShown(const std::vector<SceneObjects>& table, int index, bool shown) const {
  if (SceneObject* o = shownOf(table, index)) o->SetActive(shown);
}

void AnimalHomes::playState(int animalIndex, const char* state) const {
  if (Engine::AnimationController* animator = animatorOf(animalIndex)) animator->Play(state);
}



// Empty while input is locked, since no tap would count then. Matched objects are passed over
// because they ignore taps. With nothing selected, the first waiting animal that has a free home
// gives the pair.
std::vector<SceneObject*> AnimalHomes::RightAnswersNow() const {
  if (!canClick) return {};
  auto partnerOf = [this](const ObjectSequence* one, const std::vector<Engine::Handle<ObjectSequence>>& others) -> ObjectSequence* {
    const std::string key = KeyOf(one->Object().Name());
    for (const auto& o : others)
      if (o && !contains(matched, o.Get()) && KeyOf(o->Object().Name()) == key) return o.Get();
    return nullptr;
  };
  if (ObjectSequence* a = animalSelected.Get()) {
    ObjectSequence* home = partnerOf(a, holes);
    return home ? std::vector<SceneObject*>{&home->Object()} : std::vector<SceneObject*>{};
  }
  if (ObjectSequence* h = holeSelected.Get()) {
    ObjectSequence* animal = partnerOf(h, animals);
    return animal ? std::vector<SceneObject*>{&animal->Object()} : std::vector<SceneObject*>{};
  }
  for (const auto& a : animals)
    if (a && !contains(matched, a.Get()))
      if (ObjectSequence* home = partnerOf(a.Get(), holes)) return {&a->Object(), &home->Object()};
  return {};
}
