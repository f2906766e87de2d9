#pragma once
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/log/Log.h"
#include "interface/scoring/MainGameScript.h"

namespace KivUtils::Interface {

// The percentage of first answers right, rounded half to even in single precision; 0 without
// questions. Shared by every StarsMainGameScript.
int StarsPercentage(int goodAnswerCount, int totalAskedQuestions);
// Stores the score of a finished game and loads "Outro"; refuses inconsistent counts.
void StarsFinishGame(int goodAnswerCount, int totalAskedQuestions);

// A game scored in stars: each question counts as won when its first answer is right, and the
// share of won questions becomes the star score shown after the game.
template <typename AnswerType>
class StarsMainGameScript : public MainGameScript {
 public:
  bool keepBadAnswers = false;
  std::optional<std::vector<AnswerType>> badAnswers;
  int totalAskedQuestions = 0;
  int goodAnswerCount = 0;
  bool answered = false;

  static void Describe(Engine::Fields<StarsMainGameScript>& f) {
    f.template Inherit<MainGameScript>()("keepBadAnswers", &StarsMainGameScript::keepBadAnswers);
  }

  void RegisterQuestion() {
    if (!keepBadAnswers || !badAnswers) badAnswers.emplace();
    answered = false;
    ++totalAskedQuestions;
  }

  // true when the answer counted: the question's first answer, or a wrong answer not given before.
  bool RegisterAnswer(const AnswerType& answer, bool isGood) {
    if (!badAnswers) {
      Engine::Log::Error("Call RegisterQuestion first!");
      return false;
    }
    if (!answered) {
      answered = true;
      if (isGood) {
        ++goodAnswerCount;
        return true;
      }
    }
    if (!isGood && IsUniqueBadAnswer(answer)) {
      badAnswers->push_back(answer);
      return true;
    }
    Engine::Log::Warning("Did not register good answer, since one was already registered for this question!");
    return false;
  }

  bool IsUniqueBadAnswer(const AnswerType& answer) const {
    if (!badAnswers) {
      Engine::Log::Warning("Call RegisterBadAnswer or ResetBadAnswers first!");
      return false;
    }
    return std::find(badAnswers->begin(), badAnswers->end(), answer) == badAnswers->end();
  }

  void die() {
    gameIsDead = true;
    StarsFinishGame(goodAnswerCount, totalAskedQuestions);
  }
  void die(int) override {
    Engine::Log::Warning("Use die() without int param isntead!");
    die();
  }
};

}  // namespace KivUtils::Interface
