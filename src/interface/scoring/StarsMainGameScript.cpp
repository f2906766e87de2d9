/*
 * Ends a game scored by question counts: the counts become one whole percentage, which is
 * remembered, kept under the active scene's name and followed by the outro. Inconsistent counts
 * stop all of that, so neither a score nor a scene change results from them.
 */
#include "interface/scoring/StarsMainGameScript.h"

#include <cmath>
#include <string>

#include "engine/scene/Scenes.h"
#include "interface/navigation/Navigator.h"
#include "interface/scoring/ScoreKeeper.h"
#include "interface/scoring/StarsScoreHelper.h"

namespace KivUtils::Interface {

int StarsPercentage(int goodAnswerCount, int totalAskedQuestions) {
  if (totalAskedQuestions <= 0) return 0;
  const float percent = static_cast<float>(goodAnswerCount) * 100.0f / static_cast<float>(totalAskedQuestions);
  // 1 of 8 gives 12.5 and becomes 12, while 3 of 8 gives 37.5 and becomes 38.
  return static_cast<int>(std::nearbyint(percent));  // the default rounding mode: halves to even
}

void StarsFinishGame(int goodAnswerCount, int totalAskedQuestions) {
  if (goodAnswerCount > totalAskedQuestions) {
    Engine::Log::Error(
        "Something went wrong! Correct answer count cannot be bigger than the number of questions asked!");
    return;
  }
  // Set first: the stored result and the star score in the log line are both read from it.
  StarsScoreHelper::LastScore = StarsPercentage(goodAnswerCount, totalAskedQuestions);
  ScoreKeeper::KeepResult(Engine::Scenes::ActiveName(), static_cast<float>(StarsScoreHelper::LastScore));
  Engine::Log::Info("GAME DONE WITH SCORE: " + std::to_string(StarsScoreHelper::GetScore()) +
                    " out of 100, should load outro screen");
  Navigator::getInstance()->LoadLevel("Outro");
}

}  // namespace KivUtils::Interface
