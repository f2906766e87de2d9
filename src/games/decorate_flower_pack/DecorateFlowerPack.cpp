/*
 * Runs three stages on one board: naming the flowers, then choosing a paper, then a decoration.
 * The flower stage loops from AskFlower through a correct click and its tweens back to AskFlower,
 * once per flower place; the other two stages accept any button of their row. Control moves on
 * through tween completions and the done events of particle effects, and canClick stays closed
 * from an accepted click until the next question. ChangeLevel swaps the button row while the board
 * is out of view, so levelIndex and the visible row change together.
 */
#include "games/decorate_flower_pack/DecorateFlowerPack.h"

#include <stdexcept>
#include <string>

#include "app/SayAgainButton.h"
#include "common/StringUtils.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventSystem.h"

KIV_COMPONENT(DecorateFlowerPack);

using Engine::Ease;
using Engine::SceneObject;
using Engine::Tweens;
using Engine::Vec3;
using KivUtils::Common::StringUtils;
using KivUtils::Events::MouseEventSystem;
using KivUtils::Events::MouseEventType;
using KivUtils::Events::ParticleSystemEvent;
using KivUtils::GameUtil::Randomizer;

namespace {

void punch(SceneObject* button) {
  if (!button) return;
  Tweens::Kill(button->transform, true);  // a punch starts from the button's own size
  Tweens::PunchScale(button->transform, Vec3{0.15f, 0.15f, 0}, 0.25f, 5, 0.6f);
}

}  // namespace

void DecorateFlowerPack::OnStart() {
  SetUpSounds();

  // The first place stands for them all: ShowQuestionMarks draws each place's flower from this
  // one's children, so the places need the same flowers in the same order.
  const ObjectSequence* firstPlace = flowers.empty() ? nullptr : flowers[0].Get();
  if (!firstPlace || firstPlace->children.empty() || questionMarks.size() < flowers.size() || answerButtons.size() < 3 ||
      !answerSequence || !levelsParent) {
    throw std::logic_error(
        "DecorateFlowerPack needs its flower places with flowers, a question mark per place, three rows of buttons, "
        "the row sequence and the board!");
  }
  for (const auto& place : flowers)
    if (!place) throw std::logic_error("DecorateFlowerPack needs every flower place!");
  for (const auto& mark : questionMarks)
    if (!mark) throw std::logic_error("DecorateFlowerPack needs every question mark!");
  // A stage without buttons could never be answered (and its draw would fail).
  for (int stage = 0; stage < 3; ++stage)
    if (answerButtons[static_cast<std::size_t>(stage)].size() == 0)
      throw std::logic_error("DecorateFlowerPack needs buttons in every stage!");
  // Missing voice lines do not stop the game. With 5 lines for 6 flowers, flower 5 gets no voice
  // from askedVoice, and the button offers the intro line instead.
  if (_soundClips.size() < firstPlace->children.size())
    Engine::Log::Error("DecorateFlowerPack: " + std::to_string(_soundClips.size()) + " voice lines for " +
                       std::to_string(firstPlace->children.size()) + " flowers; the others are not named.");

  if (SceneObject* b = relistenButton.Get())
    b->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<DecorateFlowerPack>(this),
                                                          &DecorateFlowerPack::RelistenButtonClicked);
  showInstruction();

  levelIndex = 0;
  answerSequence->setCurrentChildIndex(0);

  Engine::Transform& board = levelsParent->transform;
  // The place set in the scene is the resting place. It has to be saved before the board is moved
  // out, since this tween and later ChangeLevel bring the board back to it.
  levelsParentOriginalPosition = board.Position();
  board.SetPosition({kBoardOutX, levelsParentOriginalPosition.y, levelsParentOriginalPosition.z});
  Tweens::Move(board, levelsParentOriginalPosition, moveTime).SetEase(Ease::InOutQuad);
  if (SceneObject* l = leaves.Get()) {
    leavesParentOriginalPosition = l->transform.Position();
    l->transform.SetPosition({kLeavesOutX, leavesParentOriginalPosition.y, leavesParentOriginalPosition.z});
    Engine::Handle<DecorateFlowerPack> self(this);
    // The arrival of the leaves starts the questions; without leaves the same time is simply
    // waited out, so they are optional.
    Tweens::Move(l->transform, leavesParentOriginalPosition, moveTime).SetEase(Ease::InOutQuad).OnComplete([self] {
      if (DecorateFlowerPack* g = self.Get()) g->ShowQuestionMarks();
    });
  } else {
    CallAfter(moveTime, [this] { ShowQuestionMarks(); });
  }
}

void DecorateFlowerPack::OnDestroyed() {
  // Covers the buttons of the stages reached so far, as subscribeButtons recorded them; the
  // relisten button is not in that list and is handled apart.
  for (const auto& b : subscribed)
    if (SceneObject* button = b.Get())
      if (auto* events = button->Get<MouseEventSystem>()) events->MouseEvent.UnsubscribeAll(this);
  if (SceneObject* b = relistenButton.Get())
    if (auto* events = b->Get<MouseEventSystem>()) events->MouseEvent.UnsubscribeAll(this);
}

// Gives each place its flower and hides it at zero size, so that a right answer can grow it later.
// The z scale stays 1, as only x and y are animated from nothing.
void DecorateFlowerPack::ShowQuestionMarks() {
  rndFlower.emplace(flowers[0]->children, true);
  for (const auto& place : flowers) {
    place->setCurrentChildIndex(rndFlower->getRandom(false));
    place->transform().SetLocalScale(Vec3{0, 0, 1});
  }
  rndElement.emplace(flowers, true);
  subscribeButtons(0, &DecorateFlowerPack::FlowerButtonClicked);
  for (const auto& mark : questionMarks) Tweens::Scale(mark->transform, 1, moveTime).SetEase(Ease::InOutQuad);
  // The small extra lets the marks finish growing before clicks open; a right answer shrinks a
  // mark and must not compete with its first tween.
  CallAfter(moveTime + 0.01, [this] { AskFlower(); });
}

void DecorateFlowerPack::AskFlower() {
  // Counted before the check: with 3 places, calls 1 to 3 ask a flower and the fourth finds 4 > 3
  // and closes the stage.
  askedFlowersCount += 1;
  if (askedFlowersCount > static_cast<int>(flowers.size())) {
    // Cleared before showInstruction, so that askedVoice has no flower left and the instruction
    // goes back to the intro line.
    flowerAsked = false;
    showInstruction();
    if (SceneObject* b = relistenButton.Get()) b->SetActive(false);
    PlaySound(_endGameFXSoundclip);
    spawnThen(endGameEffect, Vec3{}, &DecorateFlowerPack::FlowerRoundEndEffectDone);
    return;
  }
  // Wrong buttons were switched off during the previous question; they pop back in here, so each
  // question starts with the whole row.
  for (const auto& b : answerButtons[0])
    if (SceneObject* button = b.Get(); button && !button->ActiveSelf()) {
      button->SetActive(true);
      button->transform.SetLocalScale(Vec3{0, 0, 1});
      Tweens::Scale(button->transform, 1, 0.25f).SetEase(Ease::OutBack);
    }
  askedIndex = rndElement->getRandom(false);
  // askedIndex and this flag must be set before the calls below, because both the instruction and
  // the voice are looked up through AskedFlower.
  flowerAsked = true;
  if (SceneObject* shown = flowers[static_cast<std::size_t>(askedIndex)]->CurrentChild())
    Engine::Log::Info("Flower asked: " + shown->Name());
  showInstruction();
  PlaySound(askedVoice());
  canClick = true;
}

// Gives the kind of flower, not its place: if place 2 is asked and shows child 4, the result is 4.
// It is -1 between questions and throughout the paper and decoration stages.
int DecorateFlowerPack::AskedFlower() const {
  if (!flowerAsked || askedIndex < 0 || askedIndex >= static_cast<int>(flowers.size())) return -1;
  const ObjectSequence* place = flowers[static_cast<std::size_t>(askedIndex)].Get();
  return place ? static_cast<int>(place->CurrentChildIndex()) : -1;
}

SceneObject* DecorateFlowerPack::RightFlowerButton() const {
  const int kind = AskedFlower();
  const SceneObject* shown = kind < 0 ? nullptr : flowers[static_cast<std::size_t>(askedIndex)]->CurrentChild();
  if (!shown) return nullptr;
  // Button and flower belong together by name, ignoring case, so "Rose" answers "rose"; their
  // order in the row does not matter.
  for (const auto& b : answerButtons[0])
    if (SceneObject* button = b.Get(); button && StringUtils::ToLower(button->Name()) == StringUtils::ToLower(shown->Name()))
      return button;
  return nullptr;
}

std::shared_ptr<KivUtils::Sound::SoundClip> DecorateFlowerPack::askedVoice() const {
  const int kind = AskedFlower();
  // Voice line k names flower child k. Null covers both no question and a flower beyond the last
  // line.
  if (kind < 0 || kind >= static_cast<int>(_soundClips.size())) return nullptr;
  return _soundClips[static_cast<std::size_t>(kind)];
}

bool DecorateFlowerPack::AskedVoicePlaying() const {
  const auto clip = askedVoice();
  return _sManager && clip && _sManager->IsPlaying(clip);
}

std::shared_ptr<Engine::AudioClip> DecorateFlowerPack::introInstruction() const {
  const std::string line = IntroLineOf(Engine::Scenes::ActiveName());
  return line.empty() ? nullptr : Engine::Resources::Load<Engine::AudioClip>(line);
}

void DecorateFlowerPack::showInstruction() {
  // The asked flower's voice goes first; the scene's intro line fills in when nothing is asked or
  // the flower has no clip.
  const auto voice = askedVoice();
  SayAgainButton::SetInstruction(voice && voice->Clip() ? voice->Clip() : introInstruction());
}

void DecorateFlowerPack::FlowerButtonClicked(SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick || !target || indexOfButton(0, target) < 0) return;
  ObjectSequence* place = flowers[static_cast<std::size_t>(askedIndex)].Get();
  SceneObject* shown = place->CurrentChild();
  if (!shown) return;

  // After a wrong click canClick stays open and the question stays the same; the button only
  // disappears, which narrows the choice.
  if (StringUtils::ToLower(target->Name()) != StringUtils::ToLower(shown->Name())) {
    Engine::Log::Info("Bad click!");
    PlaySound(_badFXSoundclip);
    if (badEffect) Engine::Spawn(*badEffect, target->transform.Position());
    target->SetActive(false);
    return;
  }

  // Closed before the tweens start: a second click on the same button would run the chain twice
  // and skip ahead a question.
  canClick = false;
  flowerAsked = false;
  showInstruction();
  Engine::Log::Info("Good click!");
  RightAnswerGiven();
  PlaySound(_goodFXSoundclip);
  punch(target);
  if (goodEffect) Engine::Spawn(*goodEffect, target->transform.Position());
  SceneObject* mark = questionMarks[static_cast<std::size_t>(askedIndex)].Get();
  Engine::Handle<DecorateFlowerPack> self(this);
  Engine::Handle<ObjectSequence> grown(place);
  // Two tweens in a row, each lasting moveTime: the mark shrinks, then the flower grows in its
  // place, and only then comes the next question. The game and the flower are held by handles, as
  // either may go in between.
  Tweens::Scale(mark->transform, 0, moveTime).SetEase(Ease::InOutQuad).OnComplete([self, grown] {
    ObjectSequence* p = grown.Get();
    if (!self.Get() || !p) return;
    Tweens::Scale(p->transform(), 1, self->moveTime).SetEase(Ease::InOutQuad).OnComplete([self] {
      if (DecorateFlowerPack* g = self.Get()) g->AskFlower();
    });
  });
}

void DecorateFlowerPack::FlowerRoundEndEffectDone(ParticleSystemEvent* target) {
  // The target is null when spawnThen went on without an effect; the same holds for the other done
  // handlers.
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  ChangeLevel(&DecorateFlowerPack::AskPaper);
}

// Moves the board out, switches to the next row there, brings it back and then calls the given
// stage start. The draw is refilled from the new row at the switch, because the stage start draws
// from it.
void DecorateFlowerPack::ChangeLevel(void (DecorateFlowerPack::*then)()) {
  Engine::Transform& board = levelsParent->transform;
  Engine::Handle<DecorateFlowerPack> self(this);
  Tweens::MoveX(board, kBoardOutX, moveTime).SetEase(Ease::InOutQuad).OnComplete([self, then] {
    DecorateFlowerPack* g = self.Get();
    if (!g || !g->levelsParent) return;
    g->levelIndex += 1;
    g->answerSequence->setCurrentChildIndex(g->levelIndex);
    g->rndElement.emplace(g->answerButtons[static_cast<std::size_t>(g->levelIndex)], false);
    Tweens::Move(g->levelsParent->transform, g->levelsParentOriginalPosition, g->moveTime)
        .SetEase(Ease::InOutQuad)
        .OnComplete([self, then] {
          if (DecorateFlowerPack* game = self.Get()) (game->*then)();
        });
  });
}

void DecorateFlowerPack::AskPaper() {
  // Subscribed when the stage begins, so these buttons have no handler of this game before their
  // turn.
  subscribeButtons(1, &DecorateFlowerPack::PaperButtonClicked);
  askedIndex = rndElement->getRandom(false);
  canClick = true;
}

void DecorateFlowerPack::AskDecor() {
  subscribeButtons(2, &DecorateFlowerPack::DecorButtonClicked);
  askedIndex = rndElement->getRandom(false);
  canClick = true;
}

// Any paper is right, so the click is checked only for its stage and row, not against a drawn
// answer.
void DecorateFlowerPack::PaperButtonClicked(SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick || levelIndex != 1) return;
  const int index = indexOfButton(1, target);
  if (index < 0) return;
  canClick = false;
  Engine::Log::Info("Good click!");
  RightAnswerGiven();
  PlaySound(_goodFXSoundclip);
  punch(target);
  // The button's index picks the child in each paper part: button 2 shows child 2 everywhere, so
  // the parts need their children in the order of the buttons.
  for (const auto& part : papers)
    if (ObjectSequence* p = part.Get()) {
      p->setCurrentChildIndex(index);
      p->Object().SetActive(true);
      p->transform().SetLocalScale(Vec3{0.6f, 0.6f, 1});
      Tweens::Scale(p->transform(), 1, 0.35f).SetEase(Ease::OutBack);
    }
  // canClick is not reopened here; that is left to AskDecor, after the effect and the board's trip
  // out and back.
  spawnThen(goodEffect, target->transform.Position(), &DecorateFlowerPack::PaperEffectDone);
}

void DecorateFlowerPack::PaperEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  ChangeLevel(&DecorateFlowerPack::AskDecor);
}

void DecorateFlowerPack::DecorButtonClicked(SceneObject* target, MouseEventType type) {
  if (type != MouseEventType::CLICK || !canClick || levelIndex != 2) return;
  const int index = indexOfButton(2, target);
  if (index < 0) return;
  canClick = false;
  Engine::Log::Info("Good click!");
  RightAnswerGiven();
  PlaySound(_goodFXSoundclip);
  punch(target);
  // As with the papers, the button's index is the child shown; without a decor object the stage
  // still goes on.
  if (ObjectSequence* d = decor.Get()) {
    d->setCurrentChildIndex(index);
    d->Object().SetActive(true);
    d->transform().SetLocalScale(Vec3{0, 0, 1});
    Tweens::Scale(d->transform(), 1, 0.4f).SetEase(Ease::OutBack);
  }
  spawnThen(goodEffect, target->transform.Position(), &DecorateFlowerPack::DecorEffectDone);
  // The finished bouquet is shown whole: the board leaves and the bouquet comes to the middle.
  Tweens::MoveX(levelsParent->transform, kBoardOutX, moveTime).SetEase(Ease::InOutQuad);
  if (SceneObject* b = bouquet.Get()) {
    const Vec3 p = b->transform.Position();
    // Only x goes to the middle; the bouquet keeps its height and depth.
    Tweens::Move(b->transform, Vec3{0, p.y, p.z}, moveTime).SetEase(Ease::InOutQuad);
    Tweens::Scale(b->transform, 1.05f, moveTime).SetEase(Ease::InOutQuad);
  }
}

void DecorateFlowerPack::DecorEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  PlaySound(_endGameFXSoundclip);
  spawnThen(endGameEffect, Vec3{}, &DecorateFlowerPack::EndGameEffectDone);
}

void DecorateFlowerPack::EndGameEffectDone(ParticleSystemEvent* target) {
  if (target) target->ParticleSystemDone.UnsubscribeAll(this);
  Engine::Log::Info("END GAME GOOD!");
  Die();
}

void DecorateFlowerPack::RelistenButtonClicked(SceneObject* target, MouseEventType type) {
  // Works only while a question is open. A line that is still playing is not started over,
  // although the button gives its punch.
  if (type != MouseEventType::CLICK || !canClick) return;
  punch(target);
  if (!AskedVoicePlaying()) PlaySound(askedVoice());
}

void DecorateFlowerPack::subscribeButtons(int stage, void (DecorateFlowerPack::*handler)(SceneObject*, MouseEventType)) {
  for (const auto& b : answerButtons[static_cast<std::size_t>(stage)])
    if (SceneObject* button = b.Get()) {
      button->GetOrAdd<MouseEventSystem>()->MouseEvent.Subscribe(Engine::Handle<DecorateFlowerPack>(this), handler);
      // Remembered for OnDestroyed, which unsubscribes through this list.
      subscribed.emplace_back(button);
    }
}

int DecorateFlowerPack::indexOfButton(int stage, const SceneObject* button) const {
  const SceneObjects& row = answerButtons[static_cast<std::size_t>(stage)];
  for (int i = 0; i < row.Length(); ++i)
    if (row[i].Get() == button) return i;
  // A target outside the row, null included when no entry of the row is empty, gives -1, and the
  // click handlers ignore it.
  return -1;
}

// Starts an effect and continues with done when it ends. If there is no effect or it has no event,
// done runs at once with null, before this call returns, so a handler must cope with both. Each
// handler removes its own subscription.
void DecorateFlowerPack::spawnThen(const Engine::TemplateRef& effect, Vec3 at, void (DecorateFlowerPack::*done)(ParticleSystemEvent*)) {
  SceneObject* fx = effect ? Engine::Spawn(*effect, at) : nullptr;
  auto* event = fx ? fx->Get<ParticleSystemEvent>() : nullptr;
  if (!event) {
    // Without its effect the game still goes on.
    Engine::Log::Warning("DecorateFlowerPack: an effect without its ParticleSystemEvent; going on at once.");
    (this->*done)(nullptr);
    return;
  }
  event->ParticleSystemDone.Subscribe(Engine::Handle<DecorateFlowerPack>(this), done);
}

std::vector<SceneObject*> DecorateFlowerPack::RightAnswersNow() const {
  // Names a button in the flower stage only: later canClick may be open, but no flower is asked,
  // so the result is empty although any button would be accepted.
  SceneObject* right = canClick ? RightFlowerButton() : nullptr;
  if (!right) return {};
  return {right};
}
