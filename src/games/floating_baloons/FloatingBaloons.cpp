/*
 * Runs a game of tapping rising balloons that show the asked face. DoAsk grows the first face in,
 * then opens input and starts SpawnBaloon, a routine that makes one balloon and starts its own
 * successor. A correct tap sends the balloon off, and flownAway counts it on arrival, moving on to
 * changeFace or EndGame when the quota is met; a wrong tap destroys the balloon at once. The flags
 * canClick, changing and ended keep late taps and late arrivals from counting, and spawnBaloonList
 * tracks the balloons still present.
 */
#include "games/floating_baloons/FloatingBaloons.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(FloatingBaloons);

using Engine::Ease;
using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::Sound::SoundManager;

namespace {

constexpr float kFlyAwayTime = 0.5f;
// Used once to shrink the old face and once to grow the new one, so a full change takes 2.
constexpr float kFaceChangeTime = 1;

// Only the upper bound is checked, so the index must not be negative; the callers pass 0 and 1. A
// missing child gives null, just as a child without a sequence does.
KivUtils::Visual::ObjectSequence* sequenceOnChild(const SceneObject& o, int index) {
  const auto& children = o.Children();
  if (index >= static_cast<int>(children.size())) return nullptr;
  return children[static_cast<std::size_t>(index)]->Get<KivUtils::Visual::ObjectSequence>();
}

// The sprite renderer of the frame a sequence shows, on the frame or inside it.
Engine::SpriteRenderer* shownRenderer(const KivUtils::Visual::ObjectSequence* s) {
  SceneObject* shown = s ? s->CurrentChild() : nullptr;
  return shown ? shown->GetInChildren<Engine::SpriteRenderer>(true) : nullptr;
}

}  // namespace

FloatingBaloons::ObjectSequence* FloatingBaloons::ColorsOf(const SceneObject& baloon) { return sequenceOnChild(baloon, 0); }
FloatingBaloons::ObjectSequence* FloatingBaloons::FacesOf(const SceneObject& baloon) { return sequenceOnChild(baloon, 1); }

// Skips handles whose balloon is gone, so callers get no null entries.
std::vector<SceneObject*> FloatingBaloons::Baloons() const {
  std::vector<SceneObject*> out;
  for (const auto& b : spawnBaloonList)
    if (SceneObject* o = b.Get()) out.push_back(o);
  return out;
}

void FloatingBaloons::OnStart() {
  SetUpSounds();
  _good2FXSoundclip = AddEffect(_good2FXClip);
  _popFXSoundclip = AddEffect(_popFXClip);

  ObjectSequence* faces = askedFace.Get();
  // DoAsk, changeFace and SpawnBaloon use these without checking again.
  if (!faces || faces->children.empty() || spawnPoints.empty() || !baloonTemplate)
    throw std::logic_error("FloatingBaloons needs its faces, spawn points and balloon template.");
  rndFace.emplace(faces->children, true);
  rndBaloonFace.emplace(faces->children, true);
  // Colours are drawn over the number of faces, so a balloon's colour sequence needs as many
  // children as askedFace has.
  rndBaloonColor.emplace(faces->children, true);
  rndSpawnPoint.emplace(spawnPoints, true);
  // Starts at zero size so that DoAsk can grow the face into view.
  faces->transform().SetLocalScale({0, 0, 0});
  DoAsk();
}

void FloatingBaloons::DoAsk() {
  ballonsPoped = 0;
  spawnBaloonList.clear();
  currentFaceIndex = rndFace->getRandom(false);
  facesAsked = 1;
  ObjectSequence* faces = askedFace.Get();
  faces->setCurrentChildIndex(currentFaceIndex);
  Engine::Handle<FloatingBaloons> self(this);
  // Taps and balloons begin only once the face has its full size. The first wait is the shortest
  // one, spawnTimeMin; later waits are random.
  Tweens::Scale(faces->transform(), 1, kFaceChangeTime).SetEase(Ease::InOutQuad).OnComplete([self] {
    FloatingBaloons* game = self.Get();
    if (!game) return;
    game->canClick = true;
    game->spawnBaloonRoutine = game->StartRoutine(game->SpawnBaloon(game->spawnTimeMin));
  });
}

// Makes one balloon per run. Face changes do not stop the chain, so balloons keep rising while
// taps are closed.
Engine::Routine FloatingBaloons::SpawnBaloon(float waitTime) {
  co_await Engine::GameSeconds{waitTime};
  // An empty spawn point falls back to the world origin instead of stopping the chain.
  SceneObject* point = spawnPoints[static_cast<std::size_t>(rndSpawnPoint->getRandom(false))].Get();
  SceneObject* baloon = Engine::Spawn(*baloonTemplate, point ? point->transform.Position() : Vec3{});
  if (baloon) {
    baloon->transform.SetEulerAngles({});
    // Each balloon is drawn over every older one, and its face over its colour.
    if (ObjectSequence* colors = ColorsOf(*baloon)) {
      colors->setCurrentChildIndex(rndBaloonColor->getRandom(false));
      // The counter starts at 1 and rises before use: the first balloon gets 2 for its colour and
      // 3 for its face, the next one 4 and 5.
      if (auto* r = shownRenderer(colors)) r->sortingOrder = ++orderInLayer;
    }
    if (ObjectSequence* faces = FacesOf(*baloon)) {
      // About half the balloons get the asked face outright. The rest draw freely and can land on
      // it too, so its share is somewhat above half.
      faces->setCurrentChildIndex(Engine::Random::Range(0.0f, 1.0f) > 0.5f ? currentFaceIndex
                                                                            : rndBaloonFace->getRandom(false));
      if (auto* r = shownRenderer(faces)) r->sortingOrder = ++orderInLayer;
    }
    // The subscription doubles as the mark of a balloon not yet tapped; RightAnswersNow reads it
    // that way.
    baloon->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<FloatingBaloons>(this),
                                                                &FloatingBaloons::BaloonClicked);
    spawnBaloonList.emplace_back(baloon);
    Engine::Handle<FloatingBaloons> self(this);
    Engine::Handle<SceneObject> risen(baloon);
    // A random duration over the same path gives each balloon its own speed.
    Tweens::MoveY(baloon->transform, baloonEndPointY, Engine::Random::Range(moveTimeMin, moveTimeMax))
        .SetEase(Ease::Linear)
        .OnComplete([self, risen] {
          // A balloon that reaches the top untapped is removed without counting for or against the
          // player. It leaves the list first, while its handle can still be matched.
          if (FloatingBaloons* game = self.Get()) game->removeFromList(risen.Get());
          if (SceneObject* b = risen.Get()) Engine::Destroy(b);
        });
  }
  // Runs even when no balloon could be made. Storing the newest handle lets EndGame stop the
  // chain.
  spawnBaloonRoutine = StartRoutine(SpawnBaloon(Engine::Random::Range(spawnTimeMin, spawnTimeMax)));
}

void FloatingBaloons::BaloonClicked(SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick || !target) return;
  // A tapped balloon answers once: a second tap while it flies away would sound and count again.
  if (auto* events = target->Get<MouseEventSystem>())
    events->MouseEvent.Unsubscribe(Engine::Handle<FloatingBaloons>(this), &FloatingBaloons::BaloonClicked);
  // Ends the rise, whose completion would otherwise destroy the balloon, and frees its height for
  // the flight that rightBaloon starts.
  Tweens::Kill(target);
  const ObjectSequence* faces = FacesOf(*target);
  if (faces && static_cast<int>(faces->CurrentChildIndex()) == currentFaceIndex) {
    rightBaloon(target);
  } else {
    wrongBaloon(target);
  }
}

void FloatingBaloons::rightBaloon(SceneObject* baloon) {
  PlaySound(_goodFXSoundclip);
  if (goodEffect) {
    if (SceneObject* fx = Engine::Spawn(*goodEffect, baloon->transform.Position())) fx->transform.SetEulerAngles({});
  }
  Engine::Log::Info("Good click!");
  RightAnswerGiven();
  Tweens::PunchScale(baloon->transform, {0.2f, 0.2f, 0}, 0.4f, 6);
  Engine::Handle<FloatingBaloons> self(this);
  Engine::Handle<SceneObject> flying(baloon);
  // The face is remembered from the tap, because the asked face may have changed by the time the
  // flight ends.
  const int face = currentFaceIndex;
  Tweens::MoveY(baloon->transform, baloonEndPointY, kFlyAwayTime).SetEase(Ease::InOutQuad).OnComplete([self, flying, face] {
    if (FloatingBaloons* game = self.Get()) game->flownAway(flying, face);
  });
}

// Counting happens on arrival, not at the tap. With a quota of 5 and six balloons in flight, the
// fifth arrival starts the change and the sixth is removed without counting.
void FloatingBaloons::flownAway(Engine::Handle<SceneObject> baloon, int face) {
  removeFromList(baloon.Get());
  if (SceneObject* b = baloon.Get()) Engine::Destroy(b);
  // A balloon of a face already completed (its flight ended during the change, or after the
  // last one) counts for nothing: it would change the face twice or end the game twice.
  if (ended || changing || face != currentFaceIndex) return;
  ballonsPoped += 1;
  if (ballonsPoped < baloonsToPopPerFace) return;
  // Every face leaves the pool when asked, so an empty pool means the one just completed was the
  // last.
  if (!rndFace->randomRule->hasNumbersLeft()) {
    EndGame();
    return;
  }
  changeFace();
}

void FloatingBaloons::changeFace() {
  canClick = false;
  // Needed beside the face comparison in flownAway: while the old face shrinks, currentFaceIndex
  // still holds it, and a late arrival would match.
  changing = true;
  ObjectSequence* faces = askedFace.Get();
  if (bigGoodEffect) {
    if (SceneObject* fx = Engine::Spawn(*bigGoodEffect, faces->transform().Position())) fx->transform.SetEulerAngles({});
  }
  PlaySound(_good2FXSoundclip);
  Engine::Handle<FloatingBaloons> self(this);
  Tweens::Scale(faces->transform(), 0, kFaceChangeTime).SetEase(Ease::InOutQuad).OnComplete([self] {
    FloatingBaloons* game = self.Get();
    ObjectSequence* shown = game ? game->askedFace.Get() : nullptr;
    if (!shown) return;
    // Count, index and picture change together at zero size, so the swap is not seen.
    game->ballonsPoped = 0;
    game->currentFaceIndex = game->rndFace->getRandom(false);
    game->facesAsked += 1;
    shown->setCurrentChildIndex(game->currentFaceIndex);
    Tweens::Scale(shown->transform(), 1, kFaceChangeTime).SetEase(Ease::InOutQuad).OnComplete([self] {
      if (FloatingBaloons* g = self.Get()) {
        // Taps and counting resume together, once the new face is fully grown.
        g->canClick = true;
        g->changing = false;
      }
    });
  });
}

void FloatingBaloons::wrongBaloon(SceneObject* baloon) {
  Engine::Log::Info("Bad click!");
  PlaySound(_popFXSoundclip);
  const ObjectSequence* colors = ColorsOf(*baloon);
  // The colour shown selects the pop effect, so balloon colours and baloonPopEffects must share
  // one order. Without a colour sequence, entry 0 is used.
  const std::size_t color = colors ? colors->CurrentChildIndex() : 0;
  if (color < baloonPopEffects.size() && baloonPopEffects[color]) {
    if (SceneObject* fx = Engine::Spawn(*baloonPopEffects[color], baloon->transform.Position()))
      fx->transform.SetEulerAngles({});
  } else {
    Engine::Log::Warning("FloatingBaloons: no pop effect for balloon colour " + std::to_string(color));
  }
  // Taken off the list before it is destroyed, while the pointer can still be compared.
  removeFromList(baloon);
  Engine::Destroy(baloon);
}

void FloatingBaloons::EndGame() {
  ended = true;
  canClick = false;
  // Stopping the chain and killing the tweens leaves the remaining balloons hanging where they
  // are. A killed flight also no longer reports to flownAway.
  StopRoutine(spawnBaloonRoutine);
  for (const auto& b : spawnBaloonList)
    if (SceneObject* o = b.Get()) Tweens::Kill(o);
  PlaySound(_endGameFXSoundclip);
  SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  if (!done) {
    // Without its celebration the game still ends.
    Engine::Log::Error("FloatingBaloons: the end effect has no particle done event; ending at once.");
    EndGameEffectDone(nullptr);
    return;
  }
  fx->transform.SetEulerAngles({});
  done->ParticleSystemDone.Subscribe(Engine::Handle<FloatingBaloons>(this), &FloatingBaloons::EndGameEffectDone);
}

void FloatingBaloons::EndGameEffectDone(ParticleSystemEvent*) {
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

// Also clears out handles whose balloon is already gone; with a null argument that is all it does.
void FloatingBaloons::removeFromList(const SceneObject* baloon) {
  std::erase_if(spawnBaloonList, [baloon](const Engine::Handle<SceneObject>& h) { return !h || h.Get() == baloon; });
}


// Empty while taps are closed, including during a face change.
std::vector<SceneObject*> FloatingBaloons::RightAnswersNow() const {
  if (!canClick) return {};
  std::vector<SceneObject*> out;
  for (SceneObject* baloon : Baloons()) {
    // A balloon that has answered (flying away) takes no more taps.
    const auto* events = baloon->Get<MouseEventSystem>();
    ObjectSequence* faces = FacesOf(*baloon);
    if (events && events->MouseEvent.HasSubscribers() && faces && static_cast<int>(faces->CurrentChildIndex()) == currentFaceIndex)
      out.push_back(&faces->Object());
  }
  return out;
}
