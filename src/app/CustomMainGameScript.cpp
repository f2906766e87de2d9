#include "app/CustomMainGameScript.h"

#include <algorithm>
#include <random>
#include <regex>

#include "app/SayAgainButton.h"
#include "app/VoiceGuide.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventProccessor.h"
#include "interface/navigation/Navigator.h"
#include "interface/scoring/MainGameScript.h"
#include "interface/scoring/ScoreKeeper.h"

namespace {
// Guidance draws from a stream of its own, the same in every run.
std::minstd_rand& praiseStream() {
  static std::minstd_rand stream(20240611u);
  return stream;
}
int drawPraiseGap() { return std::uniform_int_distribution<int>(2, 4)(praiseStream()); }

bool childTouches() {
  if (Engine::Input::ButtonDown(0) || Engine::Input::ButtonHeld(0)) return true;
  return Engine::Input::TouchCount() > 0;
}

// Hint pulses still running. A press settles them at their rest size before the press reaches
// the game, so a game's own reaction (a press look, a shrink into a bowl) starts from its size.
std::vector<Engine::Tween>& hintPulses() {
  static std::vector<Engine::Tween> pulses;
  return pulses;
}
void settleHintPulses() {
  auto& pulses = hintPulses();
  if (pulses.empty() || !childTouches()) return;
  for (Engine::Tween& pulse : pulses)
    if (pulse) pulse.Complete();
  pulses.clear();
}
// After input is read, before the pointer events are handed out.
[[maybe_unused]] const auto settleSystem =
    Engine::Loop::AddSystem(Engine::LoopPhase::Input, "hint pulses", settleHintPulses, -85);
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] {
                                             praiseStream().seed(20240611u);
                                             hintPulses().clear();
                                           }),
                                           true);
}  // namespace

void CustomMainGameScript::Die() {
  // "Outro" switches capture on again, and so does the video player.
  KivUtils::Events::MouseEventProccessor::Instance()->captureEvents(false);
  // Played from a chapter, the game ends as the chapter's games do: its outcome film, then the
  // next action of the list. A game ends here only when it is won.
  if (KivUtils::Interface::MainGameScript::PlayedFromChapter()) {
    KivUtils::Interface::MainGameScript::EndChapterGame(1);
    return;
  }
  KivUtils::Interface::ScoreKeeper::KeepResult(Engine::Scenes::ActiveName(), 100.0f);
  KivUtils::Interface::Navigator::getInstance()->LoadLevel("Outro");
}

std::string CustomMainGameScript::IntroLineOf(const std::string& scene) {
  static const std::regex game("cap([0-9]+)game([0-9]+)");
  std::smatch m;
  if (!std::regex_match(scene, m, game)) return {};
  return "Sounds/Intros/c" + m[1].str() + "i" + m[2].str();
}

const std::vector<std::string>& CustomMainGameScript::PraiseLines() {
  static const std::vector<std::string> lines{"Sounds/Praise/bravo", "Sounds/Praise/super", "Sounds/Praise/foarte_bine",
                                              "Sounds/Praise/excelent", "Sounds/Praise/ai_reusit"};
  return lines;
}

void CustomMainGameScript::OnCreate() {
  const std::string line = IntroLineOf(Engine::Scenes::ActiveName());
  SayAgainButton::SetInstruction(line.empty() ? nullptr : Engine::Resources::Load<Engine::AudioClip>(line));
  answersUntilPraise = drawPraiseGap();
  if (hintAfterSeconds > 0) StartRoutine(watchIdle());
}

Engine::Routine CustomMainGameScript::watchIdle() {
  idleSince = Engine::Clock::Time();
  nextHintAfter = hintAfterSeconds;
  for (;;) {
    co_await Engine::NextFrame{};
    const double now = Engine::Clock::Time();
    // The clock runs only while the child could tap: not behind the loading screen, nor while
    // a line is being said.
    if (childTouches() || KivUtils::Interface::Navigator::getInstance()->isLoading()) {
      idleSince = now;
      nextHintAfter = hintAfterSeconds;
      continue;
    }
    if (VoiceGuide::Speaking()) {
      idleSince = std::max(idleSince, now - nextHintAfter + 1.0);  // a second of quiet after a line
      continue;
    }
    // Overdue while the game takes no answer (between rounds): the hint waits for the next one.
    if (now - idleSince < nextHintAfter || RightAnswersNow().empty()) continue;
    idleSince = now;
    giveHint();
    nextHintAfter *= 2;
  }
}

void CustomMainGameScript::giveHint() {
  if (!VoiceGuide::SayIfQuiet(SayAgainButton::Instruction()) && SayAgainButton::Instruction()) return;
  ++hintsGiven;
  auto& pulses = hintPulses();
  std::erase_if(pulses, [](const Engine::Tween& t) { return !t; });
  for (Engine::SceneObject* target : RightAnswersNow()) {
    // A thing whose transform a tween already drives is left alone; games name an untweened part.
    if (!target || Engine::Tweens::IsTweening(target->transform)) continue;
    // Two slow swells, a fifth larger and back (1 s in all).
    const Engine::Vec3 s = target->transform.LocalScale();
    pulses.push_back(Engine::Tweens::Scale(target->transform, Engine::Vec3{s.x * 1.2f, s.y * 1.2f, s.z}, 0.25f)
                         .SetEase(Engine::Ease::InOutQuad)
                         .SetLoops(4, Engine::LoopType::Yoyo));
  }
}

void CustomMainGameScript::RightAnswerGiven() {
  ++rightAnswers;
  if (--answersUntilPraise > 0) return;
  answersUntilPraise = drawPraiseGap();
  const auto& lines = PraiseLines();
  const std::string& line = lines[static_cast<std::size_t>(std::uniform_int_distribution<int>(
      0, static_cast<int>(lines.size()) - 1)(praiseStream()))];
  // Praise never talks over a line; a missed one simply waits for the next turn.
  if (VoiceGuide::SayIfQuiet(Engine::Resources::Load<Engine::AudioClip>(line))) ++praisesGiven;
}
