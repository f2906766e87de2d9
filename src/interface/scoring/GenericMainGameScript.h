#pragma once
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/log/Log.h"
#include "interface/scoring/MainGameScript.h"

namespace KivUtils::Interface {

// A chapter game that remembers the wrong answers given so far.
template <typename AnswerType>
class GenericMainGameScript : public MainGameScript {
 public:
  static void Describe(Engine::Fields<GenericMainGameScript>& f) { f.template Inherit<MainGameScript>(); }

  // true when the answer was not in the list yet (it is now).
  bool RegisterBadAnswer(const AnswerType& answer) {
    if (!badAnswers) badAnswers.emplace();
    if (contains(answer)) return false;
    badAnswers->push_back(answer);
    return true;
  }
  bool IsUniqueBadAnswer(const AnswerType& answer) const {
    if (!badAnswers) {
      Engine::Log::Warning("Call RegisterBadAnswer or ResetBadAnswers first!");
      return false;
    }
    return !contains(answer);
  }
  void ResetBadAnswers() { badAnswers.emplace(); }

 protected:
  std::optional<std::vector<AnswerType>> badAnswers;

 private:
  bool contains(const AnswerType& answer) const {
    return std::find(badAnswers->begin(), badAnswers->end(), answer) != badAnswers->end();
  }
};

}  // namespace KivUtils::Interface
