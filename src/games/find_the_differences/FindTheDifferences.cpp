/*
 * Runs one round of a spot-the-difference game. DoAsk draws a picture, changes one copy of several
 * elements and slides the scene in; input opens through canClick only when that slide ends. A tap
 * passes through its side's handler to imageClicked, which sends it to found or wrong. found
 * closes input until its effect reports to GoodEffectDone, which counts the find and either
 * reopens input or starts the ending that leads to Die. setIndex picks the row used in both side
 * lists, so an element's index means the same thing left and right.
 */
#include "games/find_the_differences/FindTheDifferences.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(FindTheDifferences);

using Engine::Ease;
using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::GameUtil::Randomizer;

namespace {

// The name alone decides how an element differs: by a second look or by being hidden.
bool isColorElement(const SceneObject* element) { return element->Name().find("color") != std::string::npos; }

// Climbs from the object itself to the root, so the picture counts as being within itself. A null
// object gives false.
bool isWithin(const SceneObject* o, const SceneObject* picture) {
  for (; o; o = o->Parent())
    if (o == picture) return true;
  return false;
}

}  // namespace

// Sounds, then checks, then start positions, then DoAsk: the slide in DoAsk needs the home
// positions stored here.
void FindTheDifferences::OnStart() {
  SetUpSounds();

  ObjectSequence* pictures = set.Get();
  if (!pictures || leftSideImages.empty() || rightSideImages.empty())
    throw std::logic_error("FindTheDifferences needs its pictures with their left and right elements!");
  // Unequal lists are only reported, because DoAsk limits its draw to the shortest of the three.
  if (leftSideImages.size() != rightSideImages.size() || leftSideImages.size() != pictures->children.size())
    Engine::Log::Error("FindTheDifferences: " + std::to_string(pictures->children.size()) + " pictures with " +
                       std::to_string(leftSideImages.size()) + " left and " + std::to_string(rightSideImages.size()) +
                       " right element lists; playing the pictures that have both.");

  for (const auto& c : circles) {
    SceneObject* circle = c.Get();
    const Vec3 p = circle ? circle->transform.Position() : Vec3{};
    // An entry is stored even for an empty handle, so that position c belongs to circle c when
    // DoAsk moves them back.
    circlesOriginalPositions.push_back(p);
    if (circle) circle->transform.SetPosition({p.x, 7, p.z});
  }
  // The home position has to be read before the next line moves the pictures away from it.
  setOriginalPosition = pictures->transform().Position();
  pictures->transform().SetPosition({setOriginalPosition.x, -10, setOriginalPosition.z});

  DoAsk();
}

// Both indexes are checked here, so callers may pass any i and need only test for null. Null also
// stands for an empty slot in the row.
SceneObject* FindTheDifferences::elementOf(const std::vector<SceneObjects>& sides, int i) const {
  if (setIndex < 0 || setIndex >= static_cast<int>(sides.size())) return nullptr;
  const SceneObjects& row = sides[static_cast<std::size_t>(setIndex)];
  return i >= 0 && i < row.Length() ? row[i].Get() : nullptr;
}

// Searches only the first elementCount entries, so surplus elements on the longer side give -1. A
// null target would match an empty slot; imageClicked turns null away beforehand.
int FindTheDifferences::indexOf(const std::vector<SceneObjects>& sides, const SceneObject* target) const {
  for (int i = 0; i < elementCount; ++i)
    if (elementOf(sides, i) == target) return i;
  return -1;
}

// Two children are required because DoAsk switches to index 1 and found goes back to index 0.
FindTheDifferences::ObjectSequence* FindTheDifferences::looksOf(SceneObject* element) {
  auto* looks = element ? element->Get<ObjectSequence>() : nullptr;
  return looks && looks->children.size() >= 2 ? looks : nullptr;
}

// Visibility is compared first, then the look shown. With the left copy on child 1 and the right
// on child 0 this is true; once found has set both to 0 and shown both, it is false.
bool FindTheDifferences::StillDiffers(int i) const {
  SceneObject* l = LeftElement(i);
  SceneObject* r = RightElement(i);
  if (!l || !r) return false;
  if (l->ActiveSelf() != r->ActiveSelf()) return true;
  ObjectSequence* ll = looksOf(l);
  ObjectSequence* rl = looksOf(r);
  return ll && rl && ll->CurrentChildIndex() != rl->CurrentChildIndex();
}

// Expects a fresh game: the lists of differences are appended to here and not emptied first.
void FindTheDifferences::DoAsk() {
  alreadyClicked.clear();
  // With 5 pictures, 4 left rows and 3 right rows this is 3, so the draw below must give 0, 1 or 2
  // to be valid in all three lists.
  const int pictures = static_cast<int>(std::min({set->children.size(), leftSideImages.size(), rightSideImages.size()}));
  setIndex = Engine::Random::Range(0, pictures);
  set->setCurrentChildIndex(setIndex);

  const SceneObjects& lefts = leftSideImages[static_cast<std::size_t>(setIndex)];
  const SceneObjects& rights = rightSideImages[static_cast<std::size_t>(setIndex)];
  // Pairs exist only up to the shorter row: 6 left and 5 right elements play as 5.
  elementCount = std::min(lefts.Length(), rights.Length());
  if (lefts.Length() != rights.Length())
    Engine::Log::Error("FindTheDifferences: picture " + std::to_string(setIndex) + " has " + std::to_string(lefts.Length()) +
                       " left and " + std::to_string(rights.Length()) + " right elements; playing the first " +
                       std::to_string(elementCount) + ".");
  rndSetImage.emplace(0, elementCount - 1, false);

  // Subscriptions and tween callbacks get a handle, so a callback can test whether the game still
  // exists.
  Engine::Handle<FindTheDifferences> self(this);
  // Every element listens, not just the changed ones, since a tap on an unchanged element must
  // reach wrong. Taps before the slide ends are dropped by canClick.
  for (int i = 0; i < elementCount; ++i) {
    if (SceneObject* l = LeftElement(i))
      l->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(self, &FindTheDifferences::LeftImageClicked);
    if (SceneObject* r = RightElement(i))
      r->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(self, &FindTheDifferences::RightImageClicked);
  }

  // One difference per circle, on distinct elements. A picture with fewer usable elements than
  // circles plays the ones it has: the randomizer does not reset, so drawing on would throw.
  const int wanted = static_cast<int>(circles.size());
  while (static_cast<int>(differentIndexes.size()) < wanted && rndSetImage->randomRule->hasNumbersLeft()) {
    const int i = rndSetImage->getRandom(false);
    SceneObject* l = LeftElement(i);
    SceneObject* r = RightElement(i);
    // The draw is used up even when a copy is missing, so skipping still brings the loop closer to
    // its end.
    if (!l || !r) continue;
    // An element the child cannot see (listed under another picture) would never be found.
    if (!isWithin(l, set->CurrentChild()) || !isWithin(r, set->CurrentChild())) {
      Engine::Log::Error("FindTheDifferences: element " + std::to_string(i) + " of picture " + std::to_string(setIndex) +
                         " is not in the picture shown; it is left out.");
      continue;
    }
    // The lists grow in step: difference n has its copies at 2n and 2n + 1 in differentImages, its
    // index at n in differentIndexes and its side at n in changedOnLeft.
    differentImages.push_back(l);
    differentImages.push_back(r);
    differentIndexes.push_back(i);
    const bool left = Engine::Random::Value() > 0.5f;
    changedOnLeft.push_back(left);
    SceneObject* picked = left ? l : r;
    if (isColorElement(picked)) {
      if (ObjectSequence* looks = looksOf(picked)) {
        // Only the picked copy changes; the difference shows because its twin stays on another
        // look.
        looks->setCurrentChildIndex(1);
        continue;
      }
      Engine::Log::Warning("FindTheDifferences: " + picked->Name() + " has no second colour; it is hidden instead.");
    }
    // Reached by plain elements and by colour elements without a usable second look.
    picked->SetActive(false);
  }
  // The real count, not the number of circles, decides when the game ends. With 5 circles and 3
  // usable elements, circles 3 and 4 are hidden and the third find finishes the game.
  differencesToFind = static_cast<int>(differentIndexes.size());
  if (differencesToFind < wanted) {
    Engine::Log::Error("FindTheDifferences: picture " + std::to_string(setIndex) + " has " + std::to_string(differencesToFind) +
                       " elements to change for " + std::to_string(wanted) + " circles; the extra circles stay hidden.");
    for (int c = differencesToFind; c < wanted; ++c)
      if (SceneObject* circle = circles[static_cast<std::size_t>(c)].Get()) circle->SetActive(false);
  }
  // With nothing to find, no tap could ever lead to endGame, so the game refuses to start.
  if (differencesToFind == 0) throw std::logic_error("FindTheDifferences needs elements in its pictures!");

  for (const auto& h : circleHighlights)
    if (SceneObject* lit = h.Get(); lit && lit->ActiveSelf()) lit->SetActive(false);
  for (std::size_t c = 0; c < circles.size(); ++c)
    if (SceneObject* circle = circles[c].Get())
      Tweens::MoveY(circle->transform, circlesOriginalPositions[c].y, moveTime).SetEase(Ease::InOutQuad);
  // Uses the same moveTime and easing as the circles, so all arrive together, and only then are
  // taps accepted.
  Tweens::MoveY(set->transform(), setOriginalPosition.y, moveTime).SetEase(Ease::InOutQuad).OnComplete([self] {
    if (FindTheDifferences* game = self.Get()) game->canClick = true;
  });
}

void FindTheDifferences::LeftImageClicked(SceneObject* target, MouseEventType type) {
  if (type == MouseEventType::CLICK) imageClicked(target, true);
}

void FindTheDifferences::RightImageClicked(SceneObject* target, MouseEventType type) {
  if (type == MouseEventType::CLICK) imageClicked(target, false);
}

// The index found on the tapped side gives the twin: a tap on right element 4 takes left element 4
// as the other copy. Either copy counts as correct, because differentImages holds both.
void FindTheDifferences::imageClicked(SceneObject* target, bool left) {
  if (!canClick || !target) return;
  // An element that was tapped wrongly stays silent until the next find empties this list.
  if (std::find(alreadyClicked.begin(), alreadyClicked.end(), target) != alreadyClicked.end()) return;
  const int k = indexOf(left ? leftSideImages : rightSideImages, target);
  if (k < 0) return;
  SceneObject* other = left ? RightElement(k) : LeftElement(k);
  if (!other) return;
  if (std::find(differentImages.begin(), differentImages.end(), target) != differentImages.end())
    found(target, other, left);
  else
    wrong(target);
}

void FindTheDifferences::found(SceneObject* target, SceneObject* other, bool left) {
  // Stays closed until GoodEffectDone, so a second find cannot begin while this one is unfinished.
  canClick = false;
  Engine::Handle<FindTheDifferences> self(this);
  // Found once: neither copy answers any more.
  auto unsubscribe = [&](SceneObject* o, bool onLeft) {
    if (auto* events = o->Get<MouseEventSystem>())
      events->MouseEvent.Unsubscribe(self, onLeft ? &FindTheDifferences::LeftImageClicked : &FindTheDifferences::RightImageClicked);
  };
  // The two copies were subscribed with different handlers, so the twin needs the opposite side's
  // flag.
  unsubscribe(target, left);
  unsubscribe(other, !left);
  Engine::Log::Info("Good click!");
  RightAnswerGiven();

  // Both copies as they were: their own colour, and the hidden one shown again.
  if (isColorElement(target))
    for (SceneObject* copy : {target, other})
      if (ObjectSequence* looks = looksOf(copy)) looks->setCurrentChildIndex(0);
  // Only the twin can be the hidden copy, since the target was visible enough to be tapped.
  other->SetActive(true);

  // differencesFound is raised later, in GoodEffectDone, so here it is the index of the next unlit
  // highlight: 0 for the first find.
  if (differencesFound < static_cast<int>(circleHighlights.size()))
    if (SceneObject* lit = circleHighlights[static_cast<std::size_t>(differencesFound)].Get()) {
      lit->SetActive(true);
      Tweens::PunchScale(lit->transform, Vec3{0.3f, 0.3f, 0}, 0.4f, 6, 0.8f);
    }
  PlaySound(_goodFXSoundclip);
  pulse(target);
  pulse(other);

  // Both copies get an effect, but only the second one's done event carries the game on.
  if (goodEffect) Engine::Spawn(*goodEffect, target->transform.Position());
  SceneObject* fx = goodEffect ? Engine::Spawn(*goodEffect, other->transform.Position()) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  if (!done) {
    // Without its effect the game still goes on.
    Engine::Log::Warning("FindTheDifferences: the found effect has no ParticleSystemEvent.");
    GoodEffectDone(nullptr);
    return;
  }
  done->ParticleSystemDone.Subscribe(self, &FindTheDifferences::GoodEffectDone);
}

void FindTheDifferences::pulse(SceneObject* element) {
  // Twice its own size and back, whatever size the scene gave it.
  Engine::Transform& t = element->transform;
  Tweens::Kill(t, true);
  // Read after the kill, as a running tween would still be changing it. An element at 0.5 grows to
  // 1 and returns to 0.5; z keeps its value.
  const Vec3 size = t.LocalScale();
  Engine::Handle<SceneObject> pulsing(element);
  Tweens::Scale(t, Vec3{size.x * 2, size.y * 2, size.z}, 0.5f).SetEase(Ease::InOutQuad).OnComplete([pulsing, size] {
    if (SceneObject* o = pulsing.Get()) Tweens::Scale(o->transform, size, 0.5f).SetEase(Ease::InOutQuad);
  });
}

// Input stays open, so other elements can be tapped during the shake. Only the tapped copy is
// marked; its twin can still be tried.
void FindTheDifferences::wrong(SceneObject* target) {
  Engine::Log::Info("Bad click!");
  PlaySound(_badFXSoundclip);
  if (badEffect) Engine::Spawn(*badEffect, target->transform.Position());
  // A shake starts from where the element stands, never from the middle of an earlier one.
  Tweens::Kill(target->transform, true);
  Tweens::ShakePosition(target->transform, 0.3f, 1, {10, 90, false, true, Engine::ShakeRandomness::Full});
  alreadyClicked.push_back(target);
}

// Called by the effect's event, or directly with null when there was no effect to wait for.
void FindTheDifferences::GoodEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  differencesFound += 1;
  // With 3 differences the third call ends the game and leaves canClick false, so no tap is
  // answered during the ending.
  if (differencesFound >= differencesToFind) {
    endGame();
    return;
  }
  alreadyClicked.clear();
  canClick = true;
}

void FindTheDifferences::endGame() {
  PlaySound(_endGameFXSoundclip);
  // The final effect appears at the world origin, and its done event calls EndGameEffectDone.
  SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  if (!done) {
    Engine::Log::Warning("FindTheDifferences: the end effect has no ParticleSystemEvent.");
    EndGameEffectDone(nullptr);
    return;
  }
  done->ParticleSystemDone.Subscribe(Engine::Handle<FindTheDifferences>(this), &FindTheDifferences::EndGameEffectDone);
}

void FindTheDifferences::EndGameEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

// Reports a single difference, the first in draw order that still stands. A colour difference
// gives both copies, a hidden one only the copy in view; while input is closed the result is
// empty.
std::vector<SceneObject*> FindTheDifferences::RightAnswersNow() const {
  if (!canClick) return {};
  for (int i : differentIndexes) {
    if (!StillDiffers(i)) continue;
    std::vector<SceneObject*> out;
    for (SceneObject* copy : {LeftElement(i), RightElement(i)})
      if (copy && copy->ActiveInHierarchy()) out.push_back(copy);
    return out;
  }
  return {};
}
