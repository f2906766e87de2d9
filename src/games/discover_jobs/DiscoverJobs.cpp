/*
 * Runs each round as a chain in which a finished tween, a delay or a particle event starts the
 * next step: DoAsk, a tap on a person, ShowCircles, a tap on a circle, BigGoodEffectDone, then
 * DoAsk again or endGame. currentJobIndex is the job asked for the whole round; goodJobIndex is
 * the place of the right answer and is drawn twice, first among the people, then among the
 * circles. canClickHuman and canClickCircle let the taps through and are both off during the moves
 * between the steps.
 */
#include "games/discover_jobs/DiscoverJobs.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/SayAgainButton.h"
#include "engine/anim/AnimationController.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(DiscoverJobs);

using Engine::Ease;
using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::Events::SequenceMouseEvent;
using KivUtils::GameUtil::Randomizer;

namespace {
constexpr float kBelowScreenY = -9;  // where people wait before they rise
}  // namespace

void DiscoverJobs::OnStart() {
  SetUpSounds();
  _goodTwoFXSoundclip = AddEffect(_goodTwoFXClip);
  const Engine::Handle<DiscoverJobs> self(this);
  if (relistenButton) relistenButton->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(self, &DiscoverJobs::RelistenButtonClicked);

  // Tested first because the code below reads through these handles unchecked; a null entry leaves
  // jobs at 0 and ends in the throw.
  const bool complete = std::all_of(jobHumans.begin(), jobHumans.end(), [](const auto& h) { return h.Get() != nullptr; }) &&
                        std::all_of(jobCircles.begin(), jobCircles.end(), [](const auto& c) { return c.Get() != nullptr; });
  const std::size_t jobs = complete && !jobHumans.empty() ? jobHumans[0]->children.size() : 0;
  // Every place shows a different job, and the circle of the answer is drawn over the people's places.
  if (!complete || jobHumans.empty() || jobCircles.size() < jobHumans.size() || jobs < jobHumans.size() ||
      jobCircles[0]->children.size() < jobs) {
    throw std::logic_error("DiscoverJobs needs its people, as many circles and at least as many jobs as places!");
  }

  // Homes are stored by index before DoAsk moves anybody, so entry i belongs to place i in every
  // round.
  for (const auto& h : jobHumans) {
    jobHumanOriginalPositions.push_back(h->transform().Position());
    h->Object().GetOrAdd<SequenceMouseEvent>()->MouseEvent.Subscribe(self, &DiscoverJobs::JobHumanClicked);
  }
  for (const auto& c : jobCircles) {
    jobCircleOriginalPositions.push_back(c->transform().Position());
    c->Object().GetOrAdd<SequenceMouseEvent>()->MouseEvent.Subscribe(self, &DiscoverJobs::JobCircleClicked);
    c->transform().SetLocalScale(Vec3{0, 0, 1});
  }
  const int lastJob = static_cast<int>(jobs) - 1;
  // Both ranges are job numbers, so 8 jobs give 0 to 7. Asked jobs have a randomizer of their own
  // because BigGoodEffectDone ends the game when it has no numbers left; wrong answers must not
  // use it up.
  rndJobHuman.emplace(0, lastJob, false);
  rndBadJobHuman.emplace(0, lastJob, true);
  rndPosition.emplace(jobHumans, true);
  rndJobCircle.emplace(jobCircles[0]->children, true);
  DoAsk();
}

void DiscoverJobs::OnDestroyed() {
  for (auto* list : {&jobHumans, &jobCircles})
    for (const auto& h : *list)
      if (ObjectSequence* s = h.Get())
        if (auto* events = s->Get<SequenceMouseEvent>()) events->MouseEvent.UnsubscribeAll(this);
  if (SceneObject* b = relistenButton.Get())
    if (auto* events = b->Get<MouseEventSystem>()) events->MouseEvent.UnsubscribeAll(this);
}

// Gives a clicked object's place number, to compare with goodJobIndex; the click handlers ignore
// -1, an object not in the list.
int DiscoverJobs::indexOf(const std::vector<Engine::Handle<ObjectSequence>>& list, const ObjectSequence* target) const {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Get() == target) return static_cast<int>(i);
  return -1;
}

// A job not shown yet in this row; there are at least as many jobs as places, so one is left.
int DiscoverJobs::drawDistractor(std::vector<int>& used) {
  // With job 2 asked and job 5 already placed, used is {2, 5}: a draw of 5 is thrown away, a draw
  // of 0 is taken and used becomes {2, 5, 0}.
  int j = rndBadJobHuman->getRandom(false);
  while (std::find(used.begin(), used.end(), j) != used.end()) j = rndBadJobHuman->getRandom(false);
  used.push_back(j);
  return j;
}

// The jobs shown change at once here, so BigGoodEffectDone first lets the last round's person sink
// out of sight.
void DiscoverJobs::DoAsk() {
  // Last round's right circle ended on the person with no size, and wrong ones may be switched
  // off, so each goes home, sizeless and inactive.
  for (std::size_t i = 0; i < jobCircles.size(); ++i) {
    Engine::Transform& t = jobCircles[i]->transform();
    if (t.Position() != jobCircleOriginalPositions[i]) t.SetPosition(jobCircleOriginalPositions[i]);
    if (t.LocalScale() != Vec3{0, 0, 1}) t.SetLocalScale(Vec3{0, 0, 1});
    if (jobCircles[i]->Object().ActiveSelf()) jobCircles[i]->Object().SetActive(false);
  }
  currentJobIndex = rndJobHuman->getRandom(false);
  jobsAsked += 1;
  goodJobIndex = rndPosition->getRandom(false);
  goodJobHuman.Reset();

  // Starting with the asked job keeps it from turning up again as a wrong answer.
  std::vector<int> used{currentJobIndex};
  for (std::size_t i = 0; i < jobHumans.size(); ++i) {
    ObjectSequence* place = jobHumans[i].Get();
    if (!place->Object().ActiveSelf()) place->Object().SetActive(true);
    const Vec3 home = jobHumanOriginalPositions[i];
    place->transform().SetPosition({home.x, kBelowScreenY, home.z});
    if (static_cast<int>(i) == goodJobIndex) {
      place->setCurrentChildIndex(currentJobIndex);
      if (SceneObject* shown = place->CurrentChild()) Engine::Log::Info("asked job: " + shown->Name());
    } else {
      place->setCurrentChildIndex(drawDistractor(used));
    }
    Tweens::Move(place->transform(), home, moveTime).SetEase(Ease::InOutQuad);
  }
  // The extra hundredth lets the rise finish: with moveTime 1, voice and taps start at 1.01 s. An
  // earlier tap could slide a person who is still rising.
  CallAfter(moveTime + 0.01, [this] {
    playAskedVoice();
    canClickHuman = true;
  });
}

// The animator is found by place and by the job shown there: place 1 showing job 4 plays
// humanAnimators[1][4]. Hidden places and missing animators are skipped.
void DiscoverJobs::playAll(const char* state) const {
  for (std::size_t p = 0; p < jobHumans.size() && p < humanAnimators.size(); ++p) {
    ObjectSequence* place = jobHumans[p].Get();
    if (!place || !place->Object().ActiveSelf()) continue;
    const Animators& row = humanAnimators[p];
    const int job = static_cast<int>(place->CurrentChildIndex());
    if (job < row.Length())
      if (Engine::AnimationController* a = row[job].Get()) a->Play(state);
  }
}

// A wrong tap removes that person but leaves canClickHuman on, so the child can try the others; a
// right one shuts the taps and leads to ShowCircles.
void DiscoverJobs::JobHumanClicked(ObjectSequence* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClickHuman || !target) return;
  const int k = indexOf(jobHumans, target);
  if (k < 0) return;
  Engine::Transform& person = target->transform();
  if (k != goodJobIndex) {
    Engine::Log::Info("Bad click!");
    PlaySound(_badFXSoundclip);
    if (badEffect) Engine::Spawn(*badEffect, person.Position());
    target->Object().SetActive(false);
    // Comes after the hiding, so only the people still standing look cross.
    playAll("angry");
    return;
  }

  canClickHuman = false;
  Engine::Log::Info("Good click!");
  RightAnswerGiven();
  if (bigGoodEffect) Engine::Spawn(*bigGoodEffect, person.Position());
  PlaySound(_goodFXSoundclip);
  // Comes before the others are hidden, so everyone left in the row cheers.
  playAll("happy");
  for (const auto& h : jobHumans)
    if (h.Get() != target && h->Object().ActiveSelf()) h->Object().SetActive(false);
  if (k == 0) {
    goodJobHuman = target;
    ShowCircles();
    return;
  }
  const Engine::Handle<DiscoverJobs> self(this);
  const Engine::Handle<ObjectSequence> chosen(target);
  // This runs moveTime later, so it holds handles: the game or the person may be gone by then, and
  // the round stops there.
  Tweens::MoveX(person, jobHumanOriginalPositions[0].x, moveTime).SetEase(Ease::InOutQuad).OnComplete([self, chosen] {
    DiscoverJobs* game = self.Get();
    ObjectSequence* c = chosen.Get();
    if (!game || !c) return;
    game->arrived(c->transform().Position());
    game->goodJobHuman = c;
    game->ShowCircles();
  });
}

void DiscoverJobs::arrived(const Vec3& at) {
  PlaySound(_goodTwoFXSoundclip);
  if (goodEffect) Engine::Spawn(*goodEffect, at);
}

// goodJobIndex means a circle from here on, so the chosen person must already be in goodJobHuman
// when this is called.
void DiscoverJobs::ShowCircles() {
  std::vector<int> used{currentJobIndex};
  // Drawn over the people's places; there are as many circles.
  goodJobIndex = rndPosition->getRandom(false);
  for (std::size_t i = 0; i < jobCircles.size(); ++i) {
    ObjectSequence* circle = jobCircles[i].Get();
    circle->setCurrentChildIndex(static_cast<int>(i) == goodJobIndex ? currentJobIndex : drawDistractor(used));
    circle->Object().SetActive(true);
    Tweens::Scale(circle->transform(), 1, moveTime).SetEase(Ease::InOutQuad);
  }
  CallAfter(moveTime + 0.01, [this] { canClickCircle = true; });
}

void DiscoverJobs::JobCircleClicked(ObjectSequence* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClickCircle || !target) return;
  const int k = indexOf(jobCircles, target);
  if (k < 0) return;
  Engine::Transform& circle = target->transform();
  if (k != goodJobIndex) {
    Engine::Log::Info("Bad click!");
    PlaySound(_badFXSoundclip);
    if (badEffect) Engine::Spawn(*badEffect, circle.Position());
    target->Object().SetActive(false);
    return;
  }

  canClickCircle = false;
  Engine::Log::Info("Good click!");
  RightAnswerGiven();
  if (bigGoodEffect) Engine::Spawn(*bigGoodEffect, circle.Position());
  PlaySound(_goodFXSoundclip);
  // Only the chosen person is still active at this point, so nobody else cheers.
  playAll("happy");
  for (const auto& c : jobCircles)
    if (c.Get() != target && c->Object().ActiveSelf()) c->Object().SetActive(false);
  // Without a person the circle shrinks on its own spot.
  const Vec3 to = goodJobHuman ? goodJobHuman->transform().Position() : circle.Position();
  Tweens::Scale(circle, 0, moveTime).SetEase(Ease::InOutQuad);
  const Engine::Handle<DiscoverJobs> self(this);
  const Engine::Handle<ObjectSequence> flying(target);
  Tweens::Move(circle, to, moveTime).SetEase(Ease::InOutQuad).OnComplete([self, flying] {
    DiscoverJobs* game = self.Get();
    ObjectSequence* c = flying.Get();
    if (!game || !c) return;
    game->PlaySound(game->_goodTwoFXSoundclip);
    SceneObject* fx = game->goodEffect ? Engine::Spawn(*game->goodEffect, c->transform().Position()) : nullptr;
    auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
    if (!done) {
      // Without its effect the game still goes on.
      Engine::Log::Warning("DiscoverJobs: the arrival effect has no ParticleSystemEvent.");
      game->BigGoodEffectDone(nullptr);
      return;
    }
    done->ParticleSystemDone.Subscribe(self, &DiscoverJobs::BigGoodEffectDone);
  });
}

// A null target means there was no effect to wait for. While jobs are left, the person sinks and
// DoAsk follows; after the last one the person stays for the celebration.
void DiscoverJobs::BigGoodEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  if (!rndJobHuman->randomRule->hasNumbersLeft()) {
    endGame();
    return;
  }
  ObjectSequence* person = goodJobHuman.Get();
  if (!person) {
    DoAsk();
    return;
  }
  const Engine::Handle<DiscoverJobs> self(this);
  Tweens::MoveY(person->transform(), kBelowScreenY, moveTime).SetEase(Ease::InOutQuad).OnComplete([self] {
    if (DiscoverJobs* game = self.Get()) game->DoAsk();
  });
}

void DiscoverJobs::endGame() {
  PlaySound(_endGameFXSoundclip);
  SceneObject* fx = endGameEffect ? Engine::Spawn(*endGameEffect, Vec3{}) : nullptr;
  auto* done = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  if (!done) {
    Engine::Log::Warning("DiscoverJobs: the end effect has no ParticleSystemEvent.");
    EndGameEffectDone(nullptr);
    return;
  }
  done->ParticleSystemDone.Subscribe(Engine::Handle<DiscoverJobs>(this), &DiscoverJobs::EndGameEffectDone);
}

void DiscoverJobs::EndGameEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

// Null before the first question, when currentJobIndex is -1, and for a job number beyond the
// clips.
std::shared_ptr<KivUtils::Sound::SoundClip> DiscoverJobs::askedVoice() const {
  if (currentJobIndex < 0 || currentJobIndex >= static_cast<int>(_soundClips.size())) return nullptr;
  return _soundClips[static_cast<std::size_t>(currentJobIndex)];
}

bool DiscoverJobs::AskedVoicePlaying() const {
  const auto clip = askedVoice();
  return _sManager && clip && _sManager->IsPlaying(clip);
}

void DiscoverJobs::playAskedVoice() const {
  const auto voice = askedVoice();
  // The speaker button asks for the same thing until the next question.
  if (voice) SayAgainButton::SetInstruction(voice->Clip());
  PlaySound(voice);
}

// Answers only while a person or circle can be tapped, and does not start the voice again while it
// is still speaking.
void DiscoverJobs::RelistenButtonClicked(SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !(canClickHuman || canClickCircle)) return;
  if (target) {
    Tweens::Kill(target->transform, true);  // a punch starts from the button's own size
    Tweens::PunchScale(target->transform, Vec3{0.15f, 0.15f, 0}, 0.15f, 4, 0.5f);
  }
  if (!AskedVoicePlaying()) playAskedVoice();
}

// The two flags are never on together, so canClickHuman tells which row goodJobIndex counts in;
// between the steps the list is empty.
std::vector<SceneObject*> DiscoverJobs::RightAnswersNow() const {
  // The asked person stands at goodJobIndex among the people, and its tool there among the circles.
  const auto& row = canClickHuman ? jobHumans : jobCircles;
  if (!(canClickHuman || canClickCircle) || goodJobIndex < 0 || goodJobIndex >= static_cast<int>(row.size())) return {};
  ObjectSequence* right = row[static_cast<std::size_t>(goodJobIndex)].Get();
  if (!right) return {};
  return {&right->Object()};
}
