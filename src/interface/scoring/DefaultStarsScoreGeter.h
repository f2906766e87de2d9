#pragma once
#include "interface/scoring/IStarsScoreGeter.h"

namespace KivUtils::Interface {

// Star levels 0, 50, 75 and 100 for up to 16, 17 to 49, 50 to 82, and 83 percent or more.
class DefaultStarsScoreGeter : public IStarsScoreGeter {
 public:
  int GetScore(int originalScore) override;
};

}  // namespace KivUtils::Interface
