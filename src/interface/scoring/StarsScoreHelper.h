#pragma once
#include <memory>

#include "interface/scoring/IStarsScoreGeter.h"

namespace KivUtils::Interface {

// The star score of the last finished game, kept in memory for the whole run.
class StarsScoreHelper {
 public:
  static inline int LastScore = 0;  // percentage of first answers right

  // The star mapping; a DefaultStarsScoreGeter is made and kept when none was set.
  static std::shared_ptr<IStarsScoreGeter> iGeter();
  static void iGeter(std::shared_ptr<IStarsScoreGeter> geter) { _iGeter = std::move(geter); }
  static void ResetScoreGeter() { _iGeter.reset(); }
  static int GetScore() { return iGeter()->GetScore(LastScore); }

 private:
  static inline std::shared_ptr<IStarsScoreGeter> _iGeter;
};

}  // namespace KivUtils::Interface
